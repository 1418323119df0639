// The Templates card: reusable texts that become to-dos (one per line), a new note, or an
// addition to today's journal; listed by name, applied with "Use", edited in a dialog.
#pragma once

#include "core/ops/template_ops.h"
#include "ui/settings/settings_data.h"

#include <QWidget>
#include <qcoro/qcorotask.h>

class QLabel;
class QPushButton;

namespace vexo {

class SettingsScreen;
class TemplateListView;

inline const QString kNoTemplatesText = QStringLiteral(
    "None yet. A checklist becomes tasks, a note template becomes a note, a journal template appends to today.");

class TemplatesCard : public QWidget {
    Q_OBJECT
public:
    explicit TemplatesCard(SettingsScreen *page);
    void apply(const SettingsSnapshot &s);

    const QList<TemplateItem> &rows() const { return m_rows; }
    QCoro::Task<> loadTemplates();
    // A new template without one, else the template's editor. The editor and "Use" read the
    // template whole: the list holds no bodies.
    QCoro::Task<> editTemplate(std::optional<TemplateItem> item);
    QCoro::Task<> useTemplate(TemplateItem item);
    QCoro::Task<> deleteTemplate(TemplateItem item);

    QLabel *emptyLabel() const { return m_empty; }
    TemplateListView *list() const { return m_list; }

private:
    QCoro::Task<> showChangedRows(QList<TemplateItem> rows);
    void showRows(const QList<TemplateItem> &rows);

    SettingsScreen *m_page;
    QList<TemplateItem> m_rows;
    int m_compares = 0; // numbers the comparisons, so that only the newest shows its rows
    QPushButton *m_new;
    QLabel *m_empty;
    TemplateListView *m_list;
};

} // namespace vexo
