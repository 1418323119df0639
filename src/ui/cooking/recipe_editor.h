// The recipe editor: a modal dialog that adds a recipe or changes or deletes one, with a row per
// ingredient (quantity, unit, name and four nutrition values) and a per-serving preview.
// Nothing is written before Save (or Delete); a number that cannot be read, or a failed write,
// keeps the dialog open with what was typed and says why. A field the user did not touch keeps
// its stored value exactly, however it is shown.
#pragma once

#include "core/records/recipes.h"
#include "ui/editors/editor_frame.h"

#include <functional>
#include <optional>

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QVBoxLayout;

namespace vexo {

class RecipeEditor : public EditorFrame {
    Q_OBJECT
public:
    RecipeEditor(std::optional<Recipe> recipe, QWidget *parent);

    // The picture picker; tests replace it. Returns the chosen file or "".
    static std::function<QString(QWidget *parent)> &photoPicker();

    struct Row {
        QWidget *box = nullptr;
        QLineEdit *qty = nullptr;
        QComboBox *unit = nullptr;
        QLineEdit *name = nullptr;
        QLineEdit *nut[4] = {}; // kcal, protein, carbs, fat
        Ingredient stored;      // the values shown before any typing
    };
    const QList<Row> &rows() const { return m_rows; }
    QLineEdit *titleField() const { return m_title; }
    QPlainTextEdit *stepsField() const { return m_steps; }
    int servings() const { return m_servings; }
    QString imagePath() const { return m_image; }
    std::optional<Recipe> deleted() const { return m_deleted; }

    void addRow(const Ingredient &ing = Ingredient());
    void removeRow(int index);
    void setServings(int n);
    void choosePhoto();
    QCoro::Task<> save();
    QCoro::Task<> remove();

private:
    // The working ingredients; none when a typed number cannot be read (its text in `bad`).
    std::optional<QList<Ingredient>> working(QString *bad, QLineEdit **badField) const;
    void refreshPreview();
    void refreshPhoto();

    std::optional<Recipe> m_recipe;
    int m_servings = 2;
    QString m_image;
    std::optional<Recipe> m_deleted;

    QList<Row> m_rows;
    QLineEdit *m_title = nullptr;
    QLineEdit *m_category = nullptr;
    QLineEdit *m_minutes = nullptr;
    QPlainTextEdit *m_steps = nullptr;
    QLabel *m_servingsLabel = nullptr;
    QPushButton *m_minus = nullptr;
    QPushButton *m_photoButton = nullptr;
    QVBoxLayout *m_rowBox = nullptr;
    QWidget *m_previewBox = nullptr;
    QLabel *m_previewIcon = nullptr;
    QLabel *m_preview = nullptr;
};

// Opens the editor and completes when it closes: the deleted recipe, if it was.
QCoro::Task<std::optional<Recipe>> runRecipeEditor(QWidget *parent, std::optional<Recipe> recipe);
// Saves `recipe` as a new row (Undo of a delete): "" when done, else the error's text.
QCoro::Task<QString> restoreRecipe(Recipe recipe);
// Copies a picked picture into the recipes folder as "<ms><ext>" (a counter when taken; the
// extension reduced to letters and digits) and returns the copy's path, or "" on failure.
QString importRecipePhoto(const QString &path);

} // namespace vexo
