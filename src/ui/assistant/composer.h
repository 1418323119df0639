// The assistant's input row: a field that grows from one to eight lines, the attach button and
// the send button. Enter sends (without a line break), Shift+Enter breaks the line; while an
// answer is being prepared the field and both buttons rest and Enter does nothing; while the chat
// is answered elsewhere the field and the send button rest.
#pragma once

#include <QWidget>

class QPlainTextEdit;
class QPushButton;
class QToolButton;

namespace vexo {

class Spinner;

class AssistantComposer : public QWidget {
    Q_OBJECT
public:
    explicit AssistantComposer(QWidget *parent = nullptr);
    QPlainTextEdit *input() const { return m_input; }
    QString text() const;
    void setText(const QString &text);
    void setBusy(bool busy);
    void setReading(bool reading);
    // The chat takes no question here for now (it is answered elsewhere): the field and the
    // send button rest; what was typed stays.
    void setLocked(bool locked);
    bool busy() const { return m_busy; }
    bool locked() const { return m_locked; }

Q_SIGNALS:
    void sendRequested();
    void attachRequested();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void fit();
    void refresh();
    QPlainTextEdit *m_input;
    QToolButton *m_attach;
    QPushButton *m_send;
    Spinner *m_spinner;
    bool m_busy = false;
    bool m_reading = false;
    bool m_locked = false;
};

} // namespace vexo
