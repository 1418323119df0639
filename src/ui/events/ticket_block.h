// The tickets block of the event dialog: the working list of ticket entries with "File" (a copy
// into the data folder) and "Link" (a typed address), one row per entry with Open and Remove.
#pragma once

#include <QFrame>
#include <QPointer>
#include <QStringList>
#include <functional>
#include <qcoro/qcorotask.h>

class QLabel;
class QPushButton;
class QVBoxLayout;

namespace vexo {

// Opens an entry and reports a failure as "Could not open: …" in the message area of `context`.
void openTicket(QWidget *context, const QString &entry);

// One entry: its icon, name, Open and Remove.
class TicketRow : public QFrame {
    Q_OBJECT
public:
    TicketRow(QWidget *context, const QString &entry, std::function<void()> onRemove, QWidget *parent = nullptr);
    QString glyph() const { return m_glyph; }

private:
    QString m_glyph;
    QPushButton *m_open;
    QPushButton *m_remove;
};

class TicketsBlock : public QWidget {
    Q_OBJECT
public:
    TicketsBlock(QWidget *context, QStringList tickets, QWidget *parent = nullptr);
    const QStringList &tickets() const { return m_tickets; }
    QList<TicketRow *> rows() const;
    QPushButton *linkButton() const { return m_link; }

    QCoro::Task<> addTicketLink();
    QCoro::Task<> addTicketFile();
    void removeEntry(const QString &entry);

    // The native picker for one file of any type; tests replace it.
    static std::function<QString(QWidget *)> &filePicker();

Q_SIGNALS:
    void changed();

private:
    void rebuild();
    QPointer<QWidget> m_context;
    QStringList m_tickets;
    QVBoxLayout *m_list;
    QLabel *m_empty;
    QPushButton *m_file;
    QPushButton *m_link;
};

} // namespace vexo
