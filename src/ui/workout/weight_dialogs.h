// An exercise's weight history (graph and list) and the dialog that records today's weight. The
// history is in kilograms; the dialog shows and takes the user's unit and stores kilograms.
#pragma once

#include "core/records/workout.h"
#include "ui/editors/editor_frame.h"

#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;

namespace vexo {

class HistoryDialog : public VexoModal {
    Q_OBJECT
public:
    HistoryDialog(QWidget *parent, const Exercise &exercise, const QList<QVariantMap> &rows);
    QStringList listTexts() const; // "<day>\t<weight>" per line, newest first
private:
    QStringList m_lines;
};

class WeightDialog : public EditorFrame {
    Q_OBJECT
public:
    WeightDialog(QWidget *parent, const Exercise &exercise, QString today, std::optional<double> prefill,
                 std::optional<double> last);
    QLineEdit *field() const { return m_field; }
    QCoro::Task<> save();

private:
    Exercise m_exercise;
    QString m_today;
    std::optional<double> m_prefill; // kilograms, kept exact when its text is saved unchanged
    QString m_prefillText;
    QLineEdit *m_field;
    QLabel *m_hint = nullptr;
};

QCoro::Task<> showHistory(QWidget *parent, Exercise exercise);
// `todayKg` and `lastKg` come from the section's state.
QCoro::Task<> editKg(QWidget *parent, Exercise exercise, QString today, std::optional<double> todayKg,
                     std::optional<double> lastKg);

} // namespace vexo
