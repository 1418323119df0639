/*
 * Builds the modal for one recipe and keeps it in step with the chosen servings and the ticked
 * lines. The constructor lays out the fixed parts once, with empty labels where a value can
 * change, and ends in rebuild(), which fills them. setServings() and toggleLine() change one piece
 * of state and call rebuild() again; it updates the ingredient lines in place but makes the
 * nutrition strip anew. An ingredient's index is shared by m_recipe.ingredients, m_lineLabels and
 * m_ticked, so these must keep the same order. runRecipeView() shows the dialog and reports
 * whether Edit closed it.
 */
#include "ui/cooking/recipe_view.h"

#include "core/settings/cooking_settings.h"
#include "ui/cooking/cooking_data.h"
#include "ui/cooking/recipe_card.h"
#include "ui/kit/clear_layout.h"
#include "ui/kit/icons.h"
#include "ui/kit/scroll_column.h"
#include "ui/kit/theme.h"
#include "ui/kit/tone_color.h"
#include "ui/widgets/divider.h"
#include "ui/widgets/icon_button.h"
#include "ui/widgets/role_label.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace vexo {

namespace {

// Used twice: as the card's width and, less 60, as the width at which the wrapped lines are
// measured.
constexpr int kRecipeViewWidth = 620;

QPushButton *stepButton(const QString &glyph, const QString &tip)
{
    auto *b = new QPushButton;
    b->setIcon(glyphIcon(glyph, VColor::text));
    b->setIconSize(QSize(16, 16));
    b->setToolTip(tip);
    b->setAccessibleName(tip);
    b->setFixedSize(30, 30);
    // Without this a push button in a dialog can be pressed by Enter, which would change the
    // servings unasked.
    b->setAutoDefault(false);
    b->setCursor(Qt::PointingHandCursor);
    setButtonKind(b, ButtonKind::outlined);
    // The radius is half of the fixed 30 px, which makes the button a circle; a new size needs a
    // new radius.
    b->setStyleSheet(QStringLiteral("QPushButton { padding: 0; border-radius: 15px; }"));
    return b;
}

QLabel *text(const QString &t, double px, const QColor &c, int weight = QFont::Normal)
{
    auto *l = new QLabel(t);
    l->setFont(vFont(px, weight));
    l->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(cssColor(c)));
    return l;
}

// One value with its caption below. An invalid `dot` leaves the coloured dot out, and `large`
// picks both the bigger font and the accent colour.
QWidget *figure(const QString &value, const QString &caption, const QColor &dot, bool large)
{
    auto *box = new QWidget;
    auto *col = new QVBoxLayout(box);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(1);
    auto *row = new QHBoxLayout;
    row->setSpacing(5);
    if (dot.isValid()) {
        auto *d = new QLabel;
        d->setFixedSize(8, 8);
        d->setStyleSheet(QStringLiteral("background: %1; border-radius: 4px;").arg(cssColor(dot)));
        row->addWidget(d, 0, Qt::AlignVCenter);
    }
    auto *v = text(value, large ? 20 : 14, large ? kCookAccent : Vexo::text, QFont::Bold);
    // stripTexts() finds the values by this name; the captions have none and so stay out of its
    // result.
    v->setObjectName(QStringLiteral("stripValue"));
    row->addWidget(v);
    col->addLayout(row);
    col->addWidget(text(caption, 10.5, Vexo::faint));
    return box;
}

// A line that ticks itself on a click anywhere on it.
class TickLine : public QWidget {
public:
    TickLine(std::function<void()> onTap) : m_onTap(std::move(onTap)) { setCursor(Qt::PointingHandCursor); }

protected:
    void mouseReleaseEvent(QMouseEvent *e) override
    {
        // Qt sends the release to where the press began, even when the pointer has left it, so the
        // position is checked: dragging off the line before letting go cancels the tick.
        if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint()))
            m_onTap();
    }

private:
    std::function<void()> m_onTap;
};

} // namespace

// The starting servings come from m_recipe and not from the parameter, which has been moved from
// by then. This relies on m_recipe being declared before m_servings in the class.
RecipeView::RecipeView(Recipe recipe, QString units, QWidget *parent)
    : VexoModal(parent), m_recipe(std::move(recipe)), m_units(std::move(units)), m_servings(m_recipe.servings)
{
    setObjectName(QStringLiteral("recipeView"));
    setCardWidth(kRecipeViewWidth);
    setCardMaxHeight(640);
    auto *col = new QVBoxLayout(card());
    col->setContentsMargins(22, 18, 16, 16);
    col->setSpacing(10);

    // 1. title, Edit, close
    auto *top = new QHBoxLayout;
    top->setSpacing(8);
    auto *title = vLabel(m_recipe.title, TextRole::titleLarge);
    title->setWordWrap(true);
    title->setMinimumWidth(120);
    title->setObjectName(QStringLiteral("recipeTitle"));
    top->addWidget(title, 1);
    m_editButton = new QPushButton(glyphIcon(QStringLiteral("edit"), VColor::purpleHi), QStringLiteral("Edit"));
    m_editButton->setObjectName(QStringLiteral("recipeEdit"));
    setButtonKind(m_editButton, ButtonKind::text);
    m_editButton->setAutoDefault(false);
    m_editButton->setCursor(Qt::PointingHandCursor);
    connect(m_editButton, &QPushButton::clicked, this, [this] {
        // Set before accept(), because closing emits finished() and runRecipeView() reads the flag
        // in that handler.
        m_edit = true;
        accept();
    });
    top->addWidget(m_editButton);
    auto *close = vIconButton(QStringLiteral("close"), 20, QStringLiteral("Close"));
    connect(close, &QToolButton::clicked, this, &QDialog::reject);
    top->addWidget(close);
    col->addLayout(top);

    // 2. minutes, servings stepper, unit system
    auto *second = new QHBoxLayout;
    second->setSpacing(8);
    second->addWidget(new VIcon(QStringLiteral("schedule"), 16, VColor::faint));
    second->addWidget(text(QString::number(m_recipe.minutes) + QStringLiteral(" min"), 12.5, Vexo::muted));
    second->addSpacing(14);
    second->addWidget(text(QStringLiteral("Servings:"), 12.5, Vexo::muted));
    m_minus = stepButton(QStringLiteral("remove"), QStringLiteral("Fewer servings"));
    // This button shows the minus as text, so the icon that stepButton() gave it is taken off
    // again; otherwise both would be drawn.
    m_minus->setText(QStringLiteral("\u2212"));
    m_minus->setIcon(QIcon());
    m_minus->setObjectName(QStringLiteral("servingsMinus"));
    m_plus = stepButton(QStringLiteral("add"), QStringLiteral("More servings"));
    m_plus->setObjectName(QStringLiteral("servingsPlus"));
    m_servingsLabel = text(QString(), 14, Vexo::text, QFont::Bold);
    m_servingsLabel->setObjectName(QStringLiteral("servingsValue"));
    m_servingsLabel->setAlignment(Qt::AlignCenter);
    m_servingsLabel->setMinimumWidth(24);
    // Neither handler checks a limit: the floor of 1 is kept in setServings().
    connect(m_minus, &QPushButton::clicked, this, [this] { setServings(m_servings - 1); });
    connect(m_plus, &QPushButton::clicked, this, [this] { setServings(m_servings + 1); });
    second->addWidget(m_minus);
    second->addWidget(m_servingsLabel);
    second->addWidget(m_plus);
    second->addStretch(1);
    // The unit system is only shown here and cannot be changed in the dialog. Any value other than
    // the US one reads as "Metric".
    second->addWidget(text(m_units == QLatin1String(cooking_settings::kUnitsUs) ? QStringLiteral("US units")
                                                                                : QStringLiteral("Metric"),
                           11.5, Vexo::faint));
    col->addLayout(second);

    // 3. the nutrition strip
    m_stripBox = new QVBoxLayout;
    m_stripBox->setContentsMargins(0, 0, 0, 0);
    col->addLayout(m_stripBox);

    // 4. ingredients and steps
    col->addWidget(vDivider());
    QScrollArea *scroll = kit::scrollArea();
    auto *content = new QWidget;
    auto *cols = new QHBoxLayout(content);
    cols->setContentsMargins(0, 4, 6, 4);
    cols->setSpacing(18);
    auto *ingBox = new QWidget;
    ingBox->setFixedWidth(240);
    m_lines = new QVBoxLayout(ingBox);
    m_lines->setContentsMargins(0, 0, 0, 0);
    m_lines->setSpacing(2);
    auto *ingTitle = text(QStringLiteral("INGREDIENTS"), 11, Vexo::faint, QFont::Bold);
    m_lines->addWidget(ingTitle);
    for (int i = 0; i < m_recipe.ingredients.size(); ++i) {
        // The index is captured by value, so each line keeps its own. It stays right because the
        // ingredients do not change while the dialog is open.
        auto *line = new TickLine([this, i] { toggleLine(i); });
        line->setObjectName(QStringLiteral("ingredientLine"));
        auto *h = new QHBoxLayout(line);
        h->setContentsMargins(0, 3, 0, 3);
        h->setSpacing(8);
        auto *box = new VIcon(QStringLiteral("check_box_outline_blank"), 18, VColor::faint);
        box->setObjectName(QStringLiteral("tickBox"));
        h->addWidget(box, 0, Qt::AlignTop);
        // Empty for now: the text depends on the servings and is written by rebuild(). The label
        // is stored in m_lineLabels at the ingredient's index.
        auto *label = text(QString(), 13, Vexo::text);
        label->setWordWrap(true);
        h->addWidget(label, 1);
        m_lineLabels << label;
        m_lines->addWidget(line);
    }
    if (m_recipe.ingredients.isEmpty())
        m_lines->addWidget(text(QStringLiteral("No ingredients."), 12.5, Vexo::faint));
    m_lines->addStretch(1);
    cols->addWidget(ingBox, 0, Qt::AlignTop);

    auto *steps = new QVBoxLayout;
    steps->setSpacing(10);
    steps->addWidget(text(QStringLiteral("STEPS"), 11, Vexo::faint, QFont::Bold));
    const QStringList lines = recipeSteps(m_recipe.steps);
    for (int i = 0; i < lines.size(); ++i) {
        auto *row = new QHBoxLayout;
        row->setSpacing(10);
        auto *num = new QLabel(QString::number(i + 1));
        num->setFixedSize(22, 22);
        num->setAlignment(Qt::AlignCenter);
        num->setFont(vFont(11, QFont::Bold));
        num->setStyleSheet(QStringLiteral("background: %1; color: %2; border-radius: 11px;")
                               .arg(cssColor(withAlphaF(kCookAccent, 0.2)), cssColor(kCookAccent)));
        row->addWidget(num, 0, Qt::AlignTop);
        auto *step = text(lines[i], 13, Vexo::text);
        step->setWordWrap(true);
        step->setObjectName(QStringLiteral("stepText"));
        row->addWidget(step, 1);
        steps->addLayout(row);
    }
    if (lines.isEmpty())
        steps->addWidget(text(QStringLiteral("No steps written."), 12.5, Vexo::faint));
    steps->addStretch(1);
    cols->addLayout(steps, 1);
    scroll->setWidget(content);
    // As tall as the lines need, within the view's 640 px. Wrapped lines are measured at about the
    // width they get inside the card (a little less, so a long step is never cut), since a
    // wrapping label's own size hint assumes a wider line.
    const int wrapped = content->heightForWidth(kRecipeViewWidth - 60);
    // heightForWidth() gives -1 when nothing in the content wraps, and then the size hint wins.
    // The 8 px are slack and 380 is the cap: lines needing 300 px give a minimum of 308, lines
    // needing 500 px give 380 and scroll.
    scroll->setMinimumHeight(qMin(qMax(wrapped, content->sizeHint().height()) + 8, 380));
    col->addWidget(scroll, 1);

    // Must come last: it writes to the servings label, the minus button, the ingredient labels and
    // the strip's slot, which all have to exist.
    rebuild();
}

void RecipeView::setServings(int n)
{
    // Zero or a negative number becomes 1. There is no upper limit here.
    m_servings = qMax(1, n);
    rebuild();
}

void RecipeView::toggleLine(int index)
{
    // The ticks live only in this set, so they are gone when the dialog closes, but they survive a
    // change of servings.
    if (m_ticked.contains(index))
        m_ticked.remove(index);
    else
        m_ticked.insert(index);
    rebuild();
}

QStringList RecipeView::lineTexts() const
{
    QStringList out;
    for (QLabel *l : m_lineLabels)
        out << l->text();
    return out;
}

QStringList RecipeView::stripTexts() const
{
    QStringList out;
    // Without nutrition there is no strip and the list is empty. Otherwise it holds five texts:
    // kcal, protein, carbs and fat per serving, then the total kcal.
    if (m_strip)
        for (QLabel *l : m_strip->findChildren<QLabel *>(QStringLiteral("stripValue")))
            out << l->text();
    return out;
}

void RecipeView::rebuild()
{
    m_servingsLabel->setText(QString::number(m_servings));
    // Off at 1 serving, where another step down would change nothing.
    m_minus->setEnabled(m_servings >= 2);
    // The scale and the lines are worked out from the stored recipe each time, never from the last
    // shown text, so stepping up and down does not pile up rounding errors.
    const double scale = servingsScale(m_recipe, m_servings);
    for (int i = 0; i < m_lineLabels.size(); ++i) {
        QLabel *l = m_lineLabels[i];
        const bool on = m_ticked.contains(i);
        l->setText(ingredientLine(m_recipe.ingredients[i], scale, m_units));
        QFont f = l->font();
        f.setStrikeOut(on);
        l->setFont(f);
        l->setStyleSheet(
            QStringLiteral("color: %1; background: transparent;").arg(cssColor(on ? Vexo::faint : Vexo::text)));
        // Adding the label to the line's layout made the line its parent, so the search from there
        // finds the tick box of this ingredient and no other.
        if (auto *box = l->parentWidget()->findChild<VIcon *>(QStringLiteral("tickBox"))) {
            box->setGlyph(on ? QStringLiteral("check_box") : QStringLiteral("check_box_outline_blank"));
            box->setColor(on ? VColor::ok : VColor::faint);
        }
    }

    kit::discardWidget(m_strip);
    // Dropped together with the widget, so stripTexts() cannot walk through a strip that has been
    // given up.
    m_strip = nullptr;
    if (!m_recipe.hasNutrition())
        return;
    // Per serving from the recipe as written; the total for the chosen servings.
    const QString prefix = m_recipe.nutritionComplete() ? QString() : QStringLiteral("\u2248");
    // The "almost equal" prefix marks incomplete nutrition and is put before the two kcal figures
    // only; the three gram figures go without it.
    const Nutrition per = m_recipe.perServing();
    const Nutrition total = m_recipe.nutrition().scaled(scale);
    m_strip = new QFrame;
    m_strip->setObjectName(QStringLiteral("macroStrip"));
    // The rule names the frame because QLabel is a QFrame too: a plain QFrame rule would also
    // reach the labels inside the strip.
    m_strip->setStyleSheet(QStringLiteral("QFrame#macroStrip { background: %1; border-radius: 12px; }")
                               .arg(cssColor(withAlphaF(kCookAccent, 0.08))));
    auto *row = new QHBoxLayout(m_strip);
    row->setContentsMargins(14, 10, 14, 10);
    row->setSpacing(22);
    row->addWidget(
        figure(prefix + roundText(per.kcal) + QStringLiteral(" kcal"), QStringLiteral("per serving"), QColor(), true));
    row->addWidget(figure(roundText(per.protein) + QStringLiteral(" g"), QStringLiteral("protein"), Vexo::ok, false));
    row->addWidget(figure(roundText(per.carbs) + QStringLiteral(" g"), QStringLiteral("carbs"),
                          toneQColor(ToneColor::fixedColor(0xFF4EA7E7)), false));
    row->addWidget(figure(roundText(per.fat) + QStringLiteral(" g"), QStringLiteral("fat"),
                          toneQColor(ToneColor::fixedColor(0xFFE7C84E)), false));
    row->addStretch(1);
    row->addWidget(figure(prefix + roundText(total.kcal) + QStringLiteral(" kcal"),
                          QStringLiteral("total \u00B7 ") + QString::number(m_servings) + QStringLiteral(" serv"),
                          QColor(), false));
    m_stripBox->addWidget(m_strip);
}

QCoro::Task<bool> runRecipeView(QWidget *parent, Recipe recipe, QString units)
{
    auto *view = new RecipeView(std::move(recipe), std::move(units), parent);
    bool edit = false;
    // The answer is picked up as the dialog finishes, so the view need not be touched after the
    // wait. Writing to `edit` by reference works because this coroutine is still suspended then
    // and its locals are alive. The connection is made before runModal(), so no close can be
    // missed.
    QObject::connect(view, &QDialog::finished, view, [&edit, view] { edit = view->editRequested(); });
    auto running = runModal(view);
    co_await std::move(running);
    co_return edit;
}

} // namespace vexo
