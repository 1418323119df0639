/*
 * Edits one recipe in a modal dialog, either an existing one, which can also be deleted, or a new
 * one. Each ingredient line becomes a Row that keeps the stored values beside its input fields, so
 * numbers nobody typed over go back exactly as they were loaded. Typing runs refreshPreview(),
 * which puts up with unreadable numbers, while save() goes through working(), which refuses them.
 * A chosen photo is copied into the recipes folder first and joins the recipe on saving. A deleted
 * recipe is handed back to the caller, and restoreRecipe() can store it again.
 */
#include "ui/cooking/recipe_editor.h"

#include "core/app_db.h"
#include "core/ops/recipe_ops.h"
#include "services/asset_import.h"
#include "services/error_log.h"
#include "ui/cooking/cooking_data.h"
#include "ui/cooking/recipe_card.h"
#include "ui/kit/icons.h"
#include "ui/kit/picker_owner.h"
#include "ui/kit/styled_button.h"
#include "ui/kit/theme.h"
#include "ui/widgets/icon_button.h"
#include "ui/widgets/role_label.h"

#include <QComboBox>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace vexo {

namespace {

// The hint also serves as the accessible name, and a width of 0 leaves the size to the layout.
QLineEdit *field(const QString &text, const QString &hint, int width = 0)
{
    auto *e = new QLineEdit(text);
    e->setPlaceholderText(hint);
    e->setAccessibleName(hint);
    e->setFont(vFont(13));
    if (width > 0)
        e->setFixedWidth(width);
    return e;
}

// Zero becomes an empty field, so the hint shows instead of a 0. Nothing is lost by this, since a
// field left untouched is not read back.
QString shown(double v) { return v == 0 ? QString() : fmtQty(v); }

} // namespace

// The picker sits in a function static and is handed out by reference, so assigning another
// function replaces the file dialog for choosePhoto(). An empty result means that nothing was
// picked.
std::function<QString(QWidget *)> &RecipeEditor::photoPicker()
{
    static std::function<QString(QWidget *)> picker = [](QWidget *parent) {
        return pickFor(parent, [&](QWidget *owner) {
            return QFileDialog::getOpenFileName(owner, QStringLiteral("Choose photo"), QString(),
                                                QStringLiteral("Images (*.png *.jpg *.jpeg *.webp *.gif *.bmp)"));
        });
    };
    return picker;
}

// Copies the picked file into the recipes folder and returns what writeIntoFolder() gives for the
// copy. An empty path, a directory, a file that cannot be opened or an exception while writing
// gives an empty string, which choosePhoto() turns into an error message.
QString importRecipePhoto(const QString &path)
{
    QFile in(path);
    if (path.isEmpty() || !QFileInfo(path).isFile() || !in.open(QIODevice::ReadOnly))
        return {};
    // Only letters and digits of the extension: the copy's name is ours, whatever was picked.
    QString ext;
    // The test against 128 is needed because isLetterOrNumber() also accepts letters of other
    // scripts. A suffix "jp-g" becomes "jpg", and if no character is left the copy gets no
    // extension.
    for (QChar c : QFileInfo(path).suffix())
        if (c.isLetterOrNumber() && c.unicode() < 128)
            ext += c;
    try {
        return writeIntoFolder(AppDb::subDir(QStringLiteral("recipes")), QString(), // lint: not a table (folder)
                               ext.isEmpty() ? QString() : QLatin1Char('.') + ext, in.readAll());
    } catch (...) {
        return {};
    }
}

// Builds the form from top to bottom and fills the ingredient rows last. Reading the title from
// recipe and then moving recipe into m_recipe is in order, because a base class is initialised
// before the members.
RecipeEditor::RecipeEditor(std::optional<Recipe> recipe, QWidget *parent)
    : EditorFrame(parent, recipe ? recipe->title : QStringLiteral("New recipe"), 540 + 44), m_recipe(std::move(recipe))
{
    setObjectName(QStringLiteral("recipeEditor"));
    // For a new recipe a default Recipe supplies the starting values, so the form is filled the
    // same way in both cases.
    const Recipe start = m_recipe.value_or(Recipe());
    m_servings = start.servings;
    m_image = start.imagePath;
    QVBoxLayout *body = content();

    // First row: title and photo.
    {
        auto *row = new QHBoxLayout;
        row->setSpacing(10);
        m_title = field(start.title, QString());
        m_title->setObjectName(QStringLiteral("recipeTitleField"));
        row->addWidget(labelled(QStringLiteral("Title"), m_title), 1);
        m_photoButton = kit::button(QStringLiteral("Photo"), ButtonKind::outlined);
        m_photoButton->setObjectName(QStringLiteral("photoButton"));
        m_photoButton->setIconSize(QSize(16, 16));
        connect(m_photoButton, &QPushButton::clicked, this, &RecipeEditor::choosePhoto);
        row->addWidget(m_photoButton, 0, Qt::AlignBottom);
        body->addLayout(row);
    }
    // Second row: category, minutes, servings.
    {
        auto *row = new QHBoxLayout;
        row->setSpacing(10);
        m_category = field(start.category, QStringLiteral("Dinner / Dessert\u2026"));
        row->addWidget(labelled(QStringLiteral("Category"), m_category), 1);
        m_minutes = field(QString::number(start.minutes), QString(), 90);
        // The hint only influences which on-screen keyboard appears and does not restrict typing,
        // so save() still has to check the text.
        m_minutes->setInputMethodHints(Qt::ImhDigitsOnly);
        m_minutes->setObjectName(QStringLiteral("minutesField"));
        row->addWidget(labelled(QStringLiteral("Minutes"), m_minutes));
        auto *serves = new QHBoxLayout;
        serves->setSpacing(6);
        auto *label = vLabel(QStringLiteral("Serves"), TextRole::muted);
        label->setFont(vFont(12.5));
        serves->addWidget(label);
        m_minus = kit::button(QStringLiteral("\u2212"), ButtonKind::outlined);
        m_minus->setObjectName(QStringLiteral("servesMinus"));
        m_minus->setFixedSize(30, 30);
        m_minus->setStyleSheet(QStringLiteral("QPushButton { padding: 0; border-radius: 15px; }"));
        auto *plus = kit::button(QStringLiteral("+"), ButtonKind::outlined);
        plus->setObjectName(QStringLiteral("servesPlus"));
        plus->setFixedSize(30, 30);
        plus->setStyleSheet(QStringLiteral("QPushButton { padding: 0; border-radius: 15px; }"));
        m_servingsLabel = vLabel(QString(), TextRole::body);
        m_servingsLabel->setFont(vFont(14, QFont::Bold));
        m_servingsLabel->setMinimumWidth(20);
        m_servingsLabel->setAlignment(Qt::AlignCenter);
        connect(m_minus, &QPushButton::clicked, this, [this] { setServings(m_servings - 1); });
        connect(plus, &QPushButton::clicked, this, [this] { setServings(m_servings + 1); });
        serves->addWidget(m_minus);
        serves->addWidget(m_servingsLabel);
        serves->addWidget(plus);
        row->addLayout(serves);
        row->setAlignment(serves, Qt::AlignBottom);
        body->addLayout(row);
    }
    // Ingredients.
    {
        auto *head = new QHBoxLayout;
        auto *h = vLabel(QStringLiteral("INGREDIENTS"), TextRole::faint);
        h->setFont(vFont(11, QFont::Bold));
        head->addWidget(h);
        head->addStretch(1);
        auto *add = kit::button(QStringLiteral("Add"), ButtonKind::text);
        add->setObjectName(QStringLiteral("addIngredient"));
        add->setIcon(glyphIcon(QStringLiteral("add"), VColor::purpleHi));
        connect(add, &QPushButton::clicked, this, [this] { addRow(); });
        head->addWidget(add);
        body->addLayout(head);
        m_rowBox = new QVBoxLayout;
        m_rowBox->setSpacing(10);
        body->addLayout(m_rowBox);
    }
    // The preview.
    {
        m_previewBox = new QFrame;
        m_previewBox->setObjectName(QStringLiteral("previewBox"));
        auto *row = new QHBoxLayout(m_previewBox);
        row->setContentsMargins(10, 8, 10, 8);
        row->setSpacing(8);
        m_previewIcon = new QLabel;
        m_previewIcon->setPixmap(glyphIcon(QStringLiteral("local_fire_department"), kCookAccent).pixmap(16, 16));
        row->addWidget(m_previewIcon, 0, Qt::AlignTop);
        m_preview = vLabel(QString(), TextRole::body);
        m_preview->setObjectName(QStringLiteral("nutritionPreview"));
        m_preview->setWordWrap(true);
        m_preview->setFont(vFont(12));
        row->addWidget(m_preview, 1);
        body->addWidget(m_previewBox);
    }
    m_steps = new QPlainTextEdit(start.steps);
    m_steps->setObjectName(QStringLiteral("stepsField"));
    m_steps->setFont(vFont(13));
    // Room for six lines of the field's own font, which is why the font is set first: a line
    // spacing of 17 gives 116 px.
    m_steps->setFixedHeight(6 * QFontMetrics(m_steps->font()).lineSpacing() + 14);
    // Tab moves on to the next control instead of typing a tab character, so the keyboard can
    // leave the field.
    m_steps->setTabChangesFocus(true);
    body->addWidget(labelled(QStringLiteral("Steps \u2014 one per line"), m_steps));

    // A new recipe has nothing stored yet, so the delete action exists only when a recipe was
    // passed in.
    if (m_recipe)
        connect(addDeleteAction(), &QPushButton::clicked, this, [this] { runLogged(remove()); });
    addCancelAction();
    connect(addPrimaryAction(m_recipe ? QStringLiteral("Save") : QStringLiteral("Add")), &QPushButton::clicked, this,
            [this] { runLogged(save()); });
    onTheme(m_previewBox, [this] {
        m_previewBox->setStyleSheet(QStringLiteral("QFrame#previewBox { background: %1; border-radius: 10px; }")
                                        .arg(cssColor(withAlphaF(kCookAccent, 0.08))));
    });

    // These calls need the finished form: addRow() and setServings() both refresh the preview,
    // which writes to its label and icon, and setServings() also uses the minus button and the
    // number label.
    for (const Ingredient &ing : start.ingredients)
        addRow(ing);
    setServings(m_servings);
    refreshPhoto();
    fitContent();
    if (!m_recipe)
        m_title->setFocus();
}

// Adds one ingredient line at the end. The ingredient is kept in the row as it was stored, and
// working() and refreshPreview() fall back on it for fields the user has not typed in.
void RecipeEditor::addRow(const Ingredient &ing)
{
    Row r;
    r.stored = ing;
    r.box = new QWidget;
    r.box->setObjectName(QStringLiteral("ingredientRow"));
    auto *col = new QVBoxLayout(r.box);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(6);
    auto *top = new QHBoxLayout;
    top->setSpacing(6);
    r.qty = field(shown(ing.q), QStringLiteral("Qty"), 62);
    r.qty->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    top->addWidget(r.qty);
    QList<Choice> units;
    for (const QString &u : kRecipeUnits)
        units.append({u, u});
    r.unit = choiceRow(top, QString(), units, {}, LabelAt::beside);
    // A unit written elsewhere that is not in the list is kept as it was.
    keepChoice(r.unit, ing.u, ing.u);
    r.name = field(ing.n, QStringLiteral("Ingredient"));
    auto *removeButton = vIconButton(QStringLiteral("close"), 16, QStringLiteral("Remove"));
    top->addWidget(r.name, 1);
    top->addWidget(removeButton);
    col->addLayout(top);
    auto *nut = new QHBoxLayout;
    nut->setSpacing(6);
    const double values[] = {ing.kc, ing.p, ing.c, ing.f};
    const char *hints[] = {"kcal", "P g", "C g", "F g"};
    for (int i = 0; i < 4; ++i) {
        r.nut[i] = field(shown(values[i]), QString::fromLatin1(hints[i]), 58);
        r.nut[i]->setFont(vFont(12));
        r.nut[i]->setToolTip(QString::fromLatin1(hints[i]));
        r.nut[i]->setCursorPosition(r.nut[i]->text().size());
        nut->addWidget(r.nut[i]);
        // textEdited comes from the user's typing and not from setText(), so filling a field in
        // code does not trigger a refresh.
        connect(r.nut[i], &QLineEdit::textEdited, this, &RecipeEditor::refreshPreview);
    }
    nut->addStretch(1);
    col->addLayout(nut);
    // Quantity and name feed the preview and are connected; the unit is not, because
    // refreshPreview() does not read it.
    connect(r.qty, &QLineEdit::textEdited, this, &RecipeEditor::refreshPreview);
    connect(r.name, &QLineEdit::textEdited, this, &RecipeEditor::refreshPreview);
    // The handler remembers the row's widget rather than its index, since indexes shift when an
    // earlier row goes: after the first of three rows is removed, the last one moves from index 2
    // to 1.
    QWidget *box = r.box;
    connect(removeButton, &QToolButton::clicked, this, [this, box] {
        for (int i = 0; i < m_rows.size(); ++i)
            if (m_rows[i].box == box) {
                removeRow(i);
                return;
            }
    });
    m_rowBox->addWidget(r.box);
    m_rows << r;
    refreshPreview();
}

// An index out of range is ignored. The row has to leave m_rows along with its box, because
// refreshPreview() reads the fields of every row in the list.
void RecipeEditor::removeRow(int index)
{
    if (index < 0 || index >= m_rows.size())
        return;
    delete m_rows.takeAt(index).box;
    refreshPreview();
}

// Keeps the servings at 1 or more, so a recipe stored with 0 opens with 1, and the minus button is
// off at 1. The ingredient quantities stay as they are; only the number given to the preview
// changes.
void RecipeEditor::setServings(int n)
{
    m_servings = qMax(1, n);
    m_servingsLabel->setText(QString::number(m_servings));
    m_minus->setEnabled(m_servings >= 2);
    refreshPreview();
}

// Turns the rows into ingredients, or returns nothing if any number cannot be read. All rows are
// still gone through, but bad and badField report only the first failure: with "abc" as quantity
// and "x" as kcal the caller gets "abc". Either pointer may be null.
std::optional<QList<Ingredient>> RecipeEditor::working(QString *bad, QLineEdit **badField) const
{
    QList<Ingredient> out;
    bool ok = true;
    // A field the user did not touch keeps the stored value; one that was typed in is read.
    auto value = [&](QLineEdit *e, double stored) {
        // The text was formatted for display, so it is read back only after the user has changed
        // it.
        if (!e->isModified())
            return stored;
        // Read as a quantity: "1.125" kg is 1.125.
        const auto v = readQuantity(e->text());
        if (!v) {
            if (ok) {
                if (bad)
                    *bad = e->text();
                if (badField)
                    *badField = e;
            }
            ok = false;
            // A filler to let the loop go on; the list is thrown away below once ok is false.
            return 0.0;
        }
        return *v;
    };
    for (const Row &r : m_rows) {
        Ingredient i;
        i.q = value(r.qty, r.stored.q);
        // A line kept as text has no unit and keeps none.
        const QString unit = r.unit->currentText();
        // With an empty unit box, a line stored with "kg" becomes "g", while a line stored without
        // a unit stays without one.
        i.u = unit.isEmpty() && !r.stored.u.isEmpty() ? QStringLiteral("g") : unit;
        i.n = r.name->text();
        i.kc = value(r.nut[0], r.stored.kc);
        i.p = value(r.nut[1], r.stored.p);
        i.c = value(r.nut[2], r.stored.c);
        i.f = value(r.nut[3], r.stored.f);
        out << i;
    }
    if (!ok)
        return std::nullopt;
    return out;
}

// Mirrors working() but gives a result for any input, since it runs on each keystroke while a
// number may be half typed. It must use the same rule for untouched fields, or the preview would
// differ from what gets saved.
void RecipeEditor::refreshPreview()
{
    // The preview counts a number that cannot be read as 0; saving refuses it.
    QList<Ingredient> ings;
    for (const Row &r : m_rows) {
        auto v = [](QLineEdit *e, double stored) {
            return e->isModified() ? readQuantity(e->text()).value_or(0) : stored;
        };
        Ingredient i;
        i.q = v(r.qty, r.stored.q);
        i.n = r.name->text();
        i.kc = v(r.nut[0], r.stored.kc);
        i.p = v(r.nut[1], r.stored.p);
        i.c = v(r.nut[2], r.stored.c);
        i.f = v(r.nut[3], r.stored.f);
        ings << i;
    }
    const bool has = previewHasNutrition(ings);
    m_preview->setText(nutritionPreview(ings, m_servings));
    m_previewIcon->setVisible(has);
    m_preview->setStyleSheet(QStringLiteral("color: %1;").arg(cssColor(has ? Vexo::text : Vexo::faint)));
}

void RecipeEditor::refreshPhoto()
{
    const bool set = !m_image.isEmpty();
    m_photoButton->setText(set ? QStringLiteral("Photo \u2713") : QStringLiteral("Photo"));
    m_photoButton->setIcon(
        glyphIcon(set ? QStringLiteral("check") : QStringLiteral("add_photo_alternate"), VColor::purpleHi));
}

// Cancelling the picker or failing to copy leaves the earlier photo in place. The copy is made at
// once, but until save() only m_image refers to it.
void RecipeEditor::choosePhoto()
{
    const QString picked = photoPicker()(this);
    if (picked.isEmpty())
        return;
    const QString copy = importRecipePhoto(picked);
    if (copy.isEmpty()) {
        showError(QStringLiteral("Could not copy the photo."));
        return;
    }
    m_image = copy;
    refreshPhoto();
}

// Checks the title, the minutes and the ingredients in that order and stops at the first problem,
// so nothing is stored from a form that is only partly valid.
QCoro::Task<> RecipeEditor::save()
{
    // A second click while the frame is busy must not start another save.
    if (isBusy())
        co_return;
    showError(QString());
    const QString title = m_title->text().trimmed();
    if (title.isEmpty())
        co_return;
    const auto minutes = readMinutes(m_minutes->text());
    if (!minutes) {
        markField(m_minutes, notANumber(m_minutes->text()));
        co_return;
    }
    QString bad;
    QLineEdit *badField = nullptr;
    const auto ings = working(&bad, &badField);
    if (!ings) {
        markField(badField, notANumber(bad));
        co_return;
    }
    // Starting from the loaded recipe carries over what the form does not show, such as the id and
    // the favorite mark; a blank Recipe would lose them.
    Recipe r = m_recipe.value_or(Recipe());
    r.title = title;
    r.category = m_category->text().trimmed();
    r.minutes = *minutes;
    r.servings = m_servings;
    r.ingredients.clear();
    // Lines with a blank name are dropped, but only after their numbers have passed working(): an
    // unreadable quantity in a nameless row still stops the save.
    for (const Ingredient &i : *ings)
        if (!i.n.trimmed().isEmpty())
            r.ingredients << i;
    r.steps = m_steps->toPlainText().trimmed();
    r.imagePath = m_image;
    // saveRecipe() gets the recipe as it was loaded next to the edited one; for a new recipe the
    // loaded one is empty.
    auto job = commit([r, loaded = m_recipe] { return dropResult(ops::saveRecipe(AppDb::instance(), r, loaded)); },
                      QStringLiteral("Could not save the recipe"));
    co_await std::move(job);
}

QCoro::Task<> RecipeEditor::remove()
{
    // Without an id there is no stored recipe to delete.
    if (!m_recipe || !m_recipe->id)
        co_return;
    // The recipe to hand back is recorded in the callback given to commit(), from where
    // runRecipeEditor() picks it up through deleted().
    auto job = commit([id = *m_recipe->id] { return ops::deleteRecipe(AppDb::instance(), id); },
                      QStringLiteral("Could not delete the recipe"), [this] { m_deleted = m_recipe; });
    co_await std::move(job);
}

// Shows the editor and waits until it closes. The result is the deleted recipe, or nothing when
// the dialog ended without a deletion, so saving and cancelling look the same to the caller.
QCoro::Task<std::optional<Recipe>> runRecipeEditor(QWidget *parent, std::optional<Recipe> recipe)
{
    auto *dialog = new RecipeEditor(std::move(recipe), parent);
    std::optional<Recipe> deleted;
    // The result is taken while finished is being emitted, so the code after the wait does not
    // have to touch the dialog. Capturing the local by reference works because the coroutine's
    // frame stays alive while it waits.
    QObject::connect(dialog, &QDialog::finished, dialog, [&deleted, dialog] { deleted = dialog->deleted(); });
    auto running = runModal(dialog);
    co_await std::move(running);
    co_return deleted;
}

// Stores a recipe again after deletion and reports by text instead of throwing: an empty string
// means success, otherwise it is the message of the exception. No loaded version is passed, unlike
// in save().
QCoro::Task<QString> restoreRecipe(Recipe recipe)
{
    try {
        auto job = ops::saveRecipe(AppDb::instance(), recipe);
        co_await std::move(job);
    } catch (const std::exception &e) {
        co_return QString::fromUtf8(e.what());
    }
    co_return QString();
}

} // namespace vexo
