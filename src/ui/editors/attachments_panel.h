// Files attached to one record (named by an entity type and id): listed as painted rows of one
// view (as tall as its rows up to eight, then scrolling), added as copies in the data folder's
// files sub-folder, opened with the system's default application, removed.
#pragma once

#include <QList>
#include <QUrl>
#include <QVariantMap>
#include <QWidget>
#include <functional>
#include <qcoro/qcorotask.h>

class QLabel;
class QListView;
class QPushButton;
class QStandardItemModel;

namespace vexo {

class AttachmentsPanel : public QWidget {
    Q_OBJECT
public:
    AttachmentsPanel(QString entityType, qint64 entityId, QString title, QWidget *parent = nullptr);

    // The glyph for a file name by its extension.
    static QString iconFor(const QString &name);

    // Replaceable for tests: the file picker (empty text: cancelled) and the opener.
    std::function<QString(QWidget *)> pickFile;
    std::function<bool(const QUrl &)> openUrl;

    const QList<QVariantMap> &rows() const { return m_rows; }
    bool isBusy() const { return m_busy; }
    QPushButton *addButton() const { return m_add; }
    QLabel *titleLabel() const { return m_title; }
    int loads() const { return m_loads; }
    QListView *list() const { return m_list; }
    // Where row `row`'s remove cross sits, in the list's viewport.
    QRect removeRect(int row) const;

    QCoro::Task<> load();
    QCoro::Task<> add();
    void open(const QString &path);
    QCoro::Task<> remove(QVariantMap row);

protected:
    void showEvent(QShowEvent *) override;

private:
    void redraw();

    QString m_entityType;
    qint64 m_entityId;
    QString m_titleText;
    QList<QVariantMap> m_rows;
    bool m_busy = false;
    bool m_loadedOnce = false;
    int m_loads = 0;

    QLabel *m_title = nullptr;
    QPushButton *m_add = nullptr;
    QLabel *m_empty = nullptr;
    QListView *m_list = nullptr;
    QStandardItemModel *m_model = nullptr;
};

} // namespace vexo
