// The Categories & tags card: one of the eight editable vocabularies at a time as coloured
// chips; options are added, renamed (the stored value stays) and deleted after being told how
// many records still use them.
#pragma once

#include "core/records/launchers.h"
#include "ui/settings/settings_data.h"

#include <QWidget>
#include <qcoro/qcorotask.h>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace vexo {

class SettingsScreen;
class TagChipsView;

struct TagKindInfo {
    const char *kind;
    const char *label;
};
// The eight kinds in the dropdown's order, project categories first.
const QList<TagKindInfo> &tagKinds();

inline const QString kNoTagsText = QStringLiteral("Nothing here yet \u2014 add the first one below.");
// The delete question's body for `n` records holding the value.
QString tagDeleteText(int n);

class TagsCard : public QWidget {
    Q_OBJECT
public:
    explicit TagsCard(SettingsScreen *page);
    void apply(const SettingsSnapshot &);

    QString kind() const { return m_kind; }
    void setKind(const QString &kind);
    bool loading() const { return m_loading; }
    // Reads the shown kind's list afresh; a later read wins over an earlier one.
    QCoro::Task<> reloadTags();
    QCoro::Task<> addTag();
    QCoro::Task<> renameTag(Tag tag);
    QCoro::Task<> deleteTag(Tag tag);

    QComboBox *kindBox() const { return m_kindBox; }
    TagChipsView *chips() const { return m_chips; }
    QLabel *emptyLabel() const { return m_empty; }
    QPushButton *addButton() const { return m_add; }

private:
    void showState();

    SettingsScreen *m_page;
    QString m_kind = QStringLiteral("project_category");
    bool m_loading = true;
    int m_generation = 0;
    QComboBox *m_kindBox;
    QWidget *m_wait;
    QLabel *m_empty;
    TagChipsView *m_chips;
    QLineEdit *m_new;
    QPushButton *m_add;
};

} // namespace vexo
