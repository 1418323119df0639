// The recipe view: one recipe scaled to a chosen number of servings and shown in the chosen
// unit system, its nutrition strip, ingredients to tick off while cooking and numbered steps.
// It keeps the recipe it was opened with; "Edit" closes it and asks for the editor.
#pragma once

#include "core/records/recipes.h"
#include "ui/kit/vexo_modal.h"

#include <QSet>

class QLabel;
class QPushButton;
class QVBoxLayout;

namespace vexo {

class RecipeView : public VexoModal {
    Q_OBJECT
public:
    RecipeView(Recipe recipe, QString units, QWidget *parent);

    int servings() const { return m_servings; }
    void setServings(int n);
    void toggleLine(int index);
    bool isTicked(int index) const { return m_ticked.contains(index); }
    bool editRequested() const { return m_edit; }

    QPushButton *editButton() const { return m_editButton; }
    QStringList lineTexts() const;
    QStringList stripTexts() const; // the strip's figures in order

private:
    void rebuild();

    Recipe m_recipe;
    QString m_units;
    int m_servings;
    QSet<int> m_ticked;
    bool m_edit = false;

    QPushButton *m_minus = nullptr;
    QPushButton *m_plus = nullptr;
    QPushButton *m_editButton = nullptr;
    QLabel *m_servingsLabel = nullptr;
    QWidget *m_strip = nullptr;
    QVBoxLayout *m_stripBox = nullptr;
    QVBoxLayout *m_lines = nullptr;
    QList<QLabel *> m_lineLabels;
};

// Opens the view and completes when it closes: true when "Edit" closed it.
QCoro::Task<bool> runRecipeView(QWidget *parent, Recipe recipe, QString units);

} // namespace vexo
