#include "ui/cooking/shopping_dialog.h"

#include "core/shopping_list.h"
#include "services/error_log.h"
#include "ui/cooking/cooking_data.h"
#include "ui/cooking/cooking_screen.h"
#include "ui/cooking/recipe_card.h"
#include "ui/icons.h"
#include "ui/theme.h"
#include "ui/widgets/vexo_widgets.h"

#include <QAction>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace vexo {

ShoppingListDialog::ShoppingListDialog(CookingScreen *screen) : VexoModal(screen), m_screen(screen)
{
    setObjectName(QStringLiteral("shoppingList"));
    setFillWindow(true);
    auto *col = new QVBoxLayout(card());
    col->setContentsMargins(20, 16, 20, 16);
    col->setSpacing(10);
    onTheme(card(), [c = card()] {
        c->setStyleSheet(
            QStringLiteral("QFrame#vexoModalCard { background: %1; border: none; }").arg(cssColor(Vexo::bg)));
    });

    auto *head = new QHBoxLayout;
    head->setSpacing(10);
    head->addWidget(new VIcon(QStringLiteral("shopping_basket"), 24, kCookAccent));
    m_heading = vLabel(QString(), TextRole::titleLarge);
    m_heading->setObjectName(QStringLiteral("shopHeading"));
    m_heading->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    head->addWidget(m_heading, 1);
    m_clearDone = new QPushButton(QStringLiteral("Clear done"));
    m_clearAll = new QPushButton(QStringLiteral("Clear all"));
    for (QPushButton *b : {m_clearDone, m_clearAll}) {
        setButtonKind(b, ButtonKind::text);
        b->setAutoDefault(false);
        b->setCursor(Qt::PointingHandCursor);
        head->addWidget(b);
    }
    connect(m_clearDone, &QPushButton::clicked, this, &ShoppingListDialog::clearDone);
    connect(m_clearAll, &QPushButton::clicked, this, &ShoppingListDialog::clearAll);
    auto *close = vIconButton(QStringLiteral("close"), 22, QStringLiteral("Close"));
    connect(close, &QToolButton::clicked, this, &QDialog::reject);
    head->addWidget(close);
    col->addLayout(head);
    col->addWidget(vDivider());

    m_input = new QLineEdit;
    m_input->setObjectName(QStringLiteral("shopInput"));
    m_input->setPlaceholderText(QStringLiteral("Add an item (e.g. olive oil)\u2026"));
    m_input->setFont(vFont(13.5));
    m_input->setMinimumHeight(38);
    m_input->addAction(glyphIcon(QStringLiteral("add"), VColor::purpleHi), QLineEdit::LeadingPosition);
    connect(m_input, &QLineEdit::returnPressed, this, &ShoppingListDialog::submit);
    col->addWidget(m_input);

    auto *scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *content = new QWidget;
    auto *contentCol = new QVBoxLayout(content);
    contentCol->setContentsMargins(0, 0, 0, 0);
    m_list = new QVBoxLayout;
    m_list->setSpacing(2);
    contentCol->addLayout(m_list);
    m_empty =
        vLabel(QStringLiteral("Empty \u2014 add items above, or use the basket button on a recipe."), TextRole::faint);
    m_empty->setObjectName(QStringLiteral("shopEmpty"));
    m_empty->setAlignment(Qt::AlignCenter);
    m_empty->setWordWrap(true);
    contentCol->addWidget(m_empty, 1);
    contentCol->addStretch(1);
    scroll->setWidget(content);
    col->addWidget(scroll, 1);

    connect(screen, &CookingScreen::shoppingChanged, this, &ShoppingListDialog::redraw);
    redraw();
}

QStringList ShoppingListDialog::rowTexts() const
{
    QStringList out;
    for (QLabel *l : m_rowLabels)
        out << l->text();
    return out;
}

void ShoppingListDialog::redraw()
{
    if (!m_screen)
        return;
    const shopping::Items &items = m_screen->shoppingItems();
    const QString units = m_screen->units();
    m_heading->setText(QStringLiteral("Shopping list \u00B7 ") + QString::number(shopping::openCount(items)) +
                       QStringLiteral(" to get"));
    bool anyTicked = false;
    for (const QJsonObject &o : items)
        anyTicked = anyTicked || shopping::ticked(o);
    m_clearDone->setEnabled(anyTicked);
    m_clearAll->setEnabled(!items.isEmpty());

    while (QLayoutItem *it = m_list->takeAt(0)) {
        delete it->widget();
        delete it;
    }
    m_rowLabels.clear();
    for (int i = 0; i < items.size(); ++i) {
        const bool on = shopping::ticked(items[i]);
        auto *row = new QWidget;
        row->setObjectName(QStringLiteral("shopRow"));
        auto *h = new QHBoxLayout(row);
        h->setContentsMargins(4, 4, 4, 4);
        h->setSpacing(10);
        auto *box = new QCheckBox;
        box->setChecked(on);
        box->setCursor(Qt::PointingHandCursor);
        connect(box, &QCheckBox::toggled, this, [this, i](bool v) {
            QMetaObject::invokeMethod(
                this, [this, i, v] { setTicked(i, v); }, Qt::QueuedConnection);
        });
        h->addWidget(box);
        auto *label = vLabel(shoppingItemText(items[i], units), TextRole::body);
        label->setFont(vFont(14));
        label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        if (on) {
            QFont f = label->font();
            f.setStrikeOut(true);
            label->setFont(f);
            setTextRole(label, TextRole::faint);
        }
        h->addWidget(label, 1);
        m_rowLabels << label;
        auto *remove = vIconButton(QStringLiteral("close"), 18, QStringLiteral("Remove"));
        connect(remove, &QToolButton::clicked, this, [this, i] {
            QMetaObject::invokeMethod(
                this, [this, i] { removeItem(i); }, Qt::QueuedConnection);
        });
        h->addWidget(remove);
        m_list->addWidget(row);
    }
    m_empty->setVisible(items.isEmpty());
}

void ShoppingListDialog::submit()
{
    const QString text = m_input->text();
    if (!m_screen || text.trimmed().isEmpty())
        return;
    m_input->clear();
    runLogged(m_screen->changeShop([text](shopping::Items &items) { shopping::addTyped(items, text); }));
}

void ShoppingListDialog::setTicked(int index, bool on)
{
    if (m_screen)
        runLogged(m_screen->changeShop([index, on](shopping::Items &items) { shopping::setTicked(items, index, on); }));
}

void ShoppingListDialog::removeItem(int index)
{
    if (m_screen)
        runLogged(m_screen->changeShop([index](shopping::Items &items) { shopping::remove(items, index); }));
}

void ShoppingListDialog::clearDone()
{
    if (m_screen)
        runLogged(m_screen->changeShop([](shopping::Items &items) { shopping::clearDone(items); }));
}

void ShoppingListDialog::clearAll()
{
    if (m_screen)
        runLogged(m_screen->changeShop([](shopping::Items &items) { items.clear(); }));
}

} // namespace vexo
