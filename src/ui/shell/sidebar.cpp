/*
 * Draws the navigation column and reports taps, leaving the response to the receiver of its
 * signals. setState() stores a snapshot, rebuilds the list only when the section order or the
 * compact flag differs from what was built, then pushes the rest into the existing widgets through
 * refreshItems(). Taps run the other way: a row or group header calls its std::function, which the
 * sidebar turns into a signal, and no selection or fold changes until a new snapshot arrives.
 * Keeping the widgets between snapshots lets both animate from their last look.
 */
#include "ui/shell/sidebar.h"

#include "ui/kit/glyph_button.h"
#include "ui/kit/icons.h"
#include "ui/kit/nav_model.h"
#include "ui/kit/scroll_column.h"
#include "ui/kit/us_locale.h"
#include "ui/shell/line_rule.h"
#include "ui/shell/logo_tile.h"

#include <QEasingCurve>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>
#include <QVariantAnimation>

namespace vexo {

// One entry of the list: a section, or Settings below the list.
class NavItem : public QWidget {
public:
    // index is either a PortalSection value or kSettingsIdx, which is not a section and so gets
    // its object name spelled out.
    NavItem(int index, QWidget *parent) : QWidget(parent), m_index(index)
    {
        setObjectName(QStringLiteral("nav_") + (index == kSettingsIdx
                                                    ? QStringLiteral("settings") // lint: not a table (page name)
                                                    : sectionName(PortalSection(index))));
        setCursor(Qt::PointingHandCursor);
        setAttribute(Qt::WA_Hover);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        m_anim.setDuration(240);
        m_anim.setEasingCurve(QEasingCurve::OutCubic);
        connect(&m_anim, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
            m_sel = v.toDouble();
            update();
        });
    }
    std::function<void()> onTap;

    // Runs on every refresh, so the fade starts only when the selection really changes; otherwise
    // each refresh would restart it. m_selected switches at once and decides colours and font
    // weight, while m_sel glides between 0 and 1 and sets only the strength of the background.
    void setLook(bool compact, bool selected, bool usable, const QString &windowText)
    {
        const bool selChanged = selected != m_selected;
        m_compact = compact;
        m_selected = selected;
        m_usable = usable;
        m_windowText = windowText;
        setToolTip(compact ? viewLabel(m_index) : QString());
        if (selChanged) {
            m_anim.stop();
            if (isVisible()) {
                m_anim.setStartValue(m_sel);
                m_anim.setEndValue(selected ? 1.0 : 0.0);
                m_anim.start();
            } else {
                m_sel = selected ? 1.0 : 0.0;
            }
        }
        updateGeometry();
        update();
    }
    bool selected() const { return m_selected; }
    bool usable() const { return m_usable; }
    QString windowText() const { return m_windowText; }
    QString glyph() const { return m_usable ? viewIcon(m_index) : QStringLiteral("lock_clock"); }

    QSize sizeHint() const override
    {
        const bool settings = m_index == kSettingsIdx;
        // Margin, padding and content from top to bottom: 51 pixels for Settings, 42 for a
        // section. The outer 6 or 2 must match the box inset in paintEvent().
        return {62, settings ? 6 + 10 + 19 + 10 + 6 : 2 + 9 + 20 + 9 + 2};
    }

protected:
    void enterEvent(QEnterEvent *) override
    {
        m_hover = true;
        update();
    }
    void leaveEvent(QEvent *) override
    {
        m_hover = false;
        update();
    }
    // Accepting the press makes this widget the receiver of the matching release; an ignored press
    // would pass to the parent and take the release with it.
    void mousePressEvent(QMouseEvent *e) override { e->accept(); }
    void mouseReleaseEvent(QMouseEvent *e) override
    {
        // Sliding off the row before letting go cancels the tap. m_usable is not tested, so a
        // locked row reports its tap as well and the receiver decides what happens.
        if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint()) && onTap)
            onTap();
    }
    void paintEvent(QPaintEvent *) override
    {
        const bool settings = m_index == kSettingsIdx;
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF box = QRectF(rect()).adjusted(10, settings ? 6 : 2, -10, settings ? -6 : -2);
        // Selection wins over hover: the hover tint is drawn only while m_sel is practically zero.
        if (m_sel > 0.001) {
            p.setPen(settings ? Qt::NoPen : QPen(withAlphaF(Vexo::line, m_sel), 1));
            p.setBrush(withAlphaF(Vexo::panel2, m_sel));
            p.drawRoundedRect(box.adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);
        } else if (m_hover) {
            p.setPen(Qt::NoPen);
            p.setBrush(withAlphaF(Vexo::purpleHi, 0.07));
            p.drawRoundedRect(box, 10, 10);
        }
        const int glyphSize = settings ? 19 : 18;
        const QColor glyphColor = !m_usable ? Vexo::faint : m_selected ? Vexo::purpleHi : Vexo::muted;
        const QColor textColor = !m_usable ? Vexo::faint : m_selected ? Vexo::text : Vexo::muted;
        const int padX = m_compact ? 0 : 12;
        const QRectF inner = box.adjusted(padX, 0, -padX, 0);
        p.setFont(iconFont(glyphSize));
        p.setPen(glyphColor);
        if (m_compact) {
            p.drawText(inner, Qt::AlignCenter, glyphText(glyph()));
            return;
        }
        // For a section at full width the box starts at 10, the glyph at 10 + 12 = 22 and the
        // label at 22 + 18 + 11 = 51.
        const QRectF glyphRect(inner.left(), inner.center().y() - glyphSize / 2.0, glyphSize, glyphSize);
        p.drawText(glyphRect, Qt::AlignCenter, glyphText(glyph()));
        QRectF textRect = inner.adjusted(glyphSize + 11, 0, 0, 0);
        if (!m_windowText.isEmpty()) {
            p.setFont(vFont(10));
            p.setPen(Vexo::faint);
            const int w = p.fontMetrics().horizontalAdvance(m_windowText);
            p.drawText(textRect, Qt::AlignVCenter | Qt::AlignRight, m_windowText);
            // Takes the window text and a 6-pixel gap off the right, so a long label is elided
            // before it reaches the hours: a 60-pixel text costs the label 66.
            textRect.adjust(0, 0, -(w + 6), 0);
        }
        p.setFont(vFont(13.5, m_selected ? 600 : 400));
        p.setPen(textColor);
        p.drawText(textRect, Qt::AlignVCenter | Qt::AlignLeft,
                   p.fontMetrics().elidedText(viewLabel(m_index), Qt::ElideRight, int(textRect.width())));
    }

private:
    int m_index;
    bool m_compact = false;
    bool m_selected = false;
    bool m_usable = true;
    bool m_hover = false;
    double m_sel = 0;
    QString m_windowText;
    QVariantAnimation m_anim;
};

// A foldable group: its header (full width only) and its items.
class GroupBlock : public QWidget {
public:
    // Folding never removes rows: it squeezes the body's maximum height to 0 and fades it, so the
    // rows keep their state and the groups below move up as the limit shrinks.
    GroupBlock(NavGroup group, QWidget *parent) : QWidget(parent), m_group(group)
    {
        setObjectName(QStringLiteral("group_") + navGroupName(group));
        auto *lay = new QVBoxLayout(this);
        lay->setContentsMargins(0, 0, 0, 0);
        lay->setSpacing(0);
        m_header = new Header(this);
        m_header->setObjectName(QStringLiteral("groupHeader_") + navGroupName(group));
        lay->addWidget(m_header);
        m_body = new QWidget(this);
        m_bodyLayout = new QVBoxLayout(m_body);
        m_bodyLayout->setContentsMargins(0, 0, 0, 0);
        m_bodyLayout->setSpacing(0);
        m_fade = new QGraphicsOpacityEffect(m_body);
        m_fade->setOpacity(1.0);
        // An enabled effect renders the body through an offscreen pixmap, so it is on only while
        // fading or folded.
        m_fade->setEnabled(false);
        m_body->setGraphicsEffect(m_fade);
        lay->addWidget(m_body);
        m_gap = new QWidget(this);
        m_gap->setFixedHeight(6);
        lay->addWidget(m_gap);

        m_heightAnim.setDuration(240);
        m_heightAnim.setEasingCurve(QEasingCurve::InOutCubic);
        connect(&m_heightAnim, &QVariantAnimation::valueChanged, this,
                [this](const QVariant &v) { m_body->setMaximumHeight(v.toInt()); });
        // The height run (240 ms) outlasts the fade (140 ms), so the opacity is already final
        // here. An open body has its limit lifted, so that rows shown later can enlarge it, and
        // paints without the effect again.
        connect(&m_heightAnim, &QVariantAnimation::finished, this, [this] {
            if (m_expanded)
                m_body->setMaximumHeight(QWIDGETSIZE_MAX);
            m_fade->setEnabled(!m_expanded);
        });
        m_fadeAnim.setDuration(140);
        connect(&m_fadeAnim, &QVariantAnimation::valueChanged, this,
                [this](const QVariant &v) { m_fade->setOpacity(v.toDouble()); });
        m_turnAnim.setDuration(240);
        m_turnAnim.setEasingCurve(QEasingCurve::InOutCubic);
        connect(&m_turnAnim, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
            m_header->turn = v.toDouble();
            m_header->update();
        });
    }
    void addItem(NavItem *item) { m_bodyLayout->addWidget(item); }
    std::function<void()> onHeaderTap;

    // Runs on every refresh and animates only a change of the open state. The first call on a new
    // block jumps straight to its look, so a rebuilt list does not replay its folds; a call while
    // the block is not visible jumps as well.
    void setLook(bool compact, bool folded, int count)
    {
        m_header->setVisible(!compact);
        m_gap->setVisible(!compact);
        m_header->count = count;
        // A compact block shows no header to tap, so it stays open whatever folded says.
        const bool expanded = compact || !folded;
        m_header->folded = folded;
        if (expanded == m_expanded && m_initialised)
            return;
        const bool animate = m_initialised && isVisible();
        m_initialised = true;
        m_expanded = expanded;
        // The size hint leaves out hidden rows, so the rows' visibility must be set before this
        // call: five visible rows of 42 give 210.
        const int full = m_body->sizeHint().height();
        m_heightAnim.stop();
        m_fadeAnim.stop();
        m_turnAnim.stop();
        if (!animate) {
            m_body->setMaximumHeight(expanded ? QWIDGETSIZE_MAX : 0);
            m_fade->setOpacity(expanded ? 1.0 : 0.0);
            m_fade->setEnabled(!expanded);
            m_header->turn = folded ? -0.25 : 0.0;
            m_header->countOpacity = folded ? 1.0 : 0.0;
            m_header->update();
            return;
        }
        m_fade->setEnabled(true);
        // Folding starts from the height on screen, so a fold that interrupts an unfold shrinks
        // from where that had got to.
        m_heightAnim.setStartValue(expanded ? 0 : qMin(full, m_body->height()));
        m_heightAnim.setEndValue(expanded ? full : 0);
        m_heightAnim.start();
        m_fadeAnim.setStartValue(m_fade->opacity());
        m_fadeAnim.setEndValue(expanded ? 1.0 : 0.0);
        m_fadeAnim.start();
        m_turnAnim.setStartValue(m_header->turn);
        m_turnAnim.setEndValue(folded ? -0.25 : 0.0);
        m_turnAnim.start();
        m_header->countOpacity = folded ? 1.0 : 0.0;
        m_header->update();
    }
    QWidget *header() const { return m_header; }
    bool expanded() const { return m_expanded; }

private:
    // The public fields are plain values without setters: writing turn repaints nothing by itself,
    // which is why the block's animation handler also calls update().
    class Header : public QWidget {
    public:
        explicit Header(GroupBlock *block) : QWidget(block), m_block(block)
        {
            setCursor(Qt::PointingHandCursor);
            setAttribute(Qt::WA_Hover);
            // 12 and 2 lie outside the hover box, 4 and 4 are its padding and 16 is the text: 38
            // in all. paintEvent() takes the same numbers off again, 38 - 14 = 24 for the box and
            // 24 - 8 = 16 inside it.
            setFixedHeight(12 + 4 + 16 + 4 + 2);
        }
        double turn = 0;
        double countOpacity = 0;
        bool folded = false;
        int count = 0;

    protected:
        void enterEvent(QEnterEvent *) override { m_hover = true, update(); }
        void leaveEvent(QEvent *) override { m_hover = false, update(); }
        void mousePressEvent(QMouseEvent *e) override { e->accept(); }
        void mouseReleaseEvent(QMouseEvent *e) override
        {
            if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint()) && m_block->onHeaderTap)
                m_block->onHeaderTap();
        }
        void paintEvent(QPaintEvent *) override
        {
            QPainter p(this);
            p.setRenderHint(QPainter::Antialiasing);
            const QRectF area = QRectF(rect()).adjusted(14, 12, -10, -2);
            if (m_hover) {
                p.setPen(Qt::NoPen);
                p.setBrush(withAlphaF(Vexo::purpleHi, 0.06));
                p.drawRoundedRect(area, 8, 8);
            }
            const QRectF inner = area.adjusted(4, 4, -4, -4);
            // chevron, turned a quarter counter-clockwise when folded
            const QRectF chev(inner.left(), inner.center().y() - 7.5, 15, 15);
            p.save();
            // Moving the origin to the chevron's centre makes it turn in place. turn counts whole
            // turns, so -0.25 becomes -90 degrees, counter-clockwise because y points down.
            p.translate(chev.center());
            p.rotate(turn * 360.0);
            p.setFont(iconFont(15));
            p.setPen(Vexo::faint);
            p.drawText(QRectF(-7.5, -7.5, 15, 15), Qt::AlignCenter, glyphText(QStringLiteral("expand_more_rounded")));
            p.restore();
            QFont f = vFont(10, 800);
            f.setLetterSpacing(QFont::AbsoluteSpacing, 1.2);
            p.setFont(f);
            p.setPen(Vexo::faint);
            const QRectF titleRect = inner.adjusted(15 + 6, 0, 0, 0);
            p.drawText(titleRect, Qt::AlignVCenter | Qt::AlignLeft, navGroupName(m_block->m_group).toUpper());
            if (folded && countOpacity > 0) {
                p.setFont(vFont(10.5));
                p.setPen(withAlphaF(Vexo::faint, countOpacity));
                p.drawText(titleRect, Qt::AlignVCenter | Qt::AlignRight, QString::number(count));
            }
        }

    private:
        GroupBlock *m_block;
        bool m_hover = false;
    };

    NavGroup m_group;
    Header *m_header;
    QWidget *m_body;
    QVBoxLayout *m_bodyLayout;
    QWidget *m_gap;
    QGraphicsOpacityEffect *m_fade;
    QVariantAnimation m_heightAnim;
    QVariantAnimation m_fadeAnim;
    QVariantAnimation m_turnAnim;
    bool m_expanded = true;
    bool m_initialised = false;
};

// Creates the parts that outlive every rebuild: the header's widgets, the scroll area, Settings
// and the bottom row. Only the scrolled list is made anew later.
Sidebar::Sidebar(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("sidebar"));
    setFixedWidth(kWidth);
    auto *lay = new QVBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->setSpacing(0);

    m_header = new QWidget(this);
    m_logo = new LogoTile(32, 9, 18, m_header);
    m_logoSmall = new LogoTile(30, 8, 16, m_header);
    m_title = new QLabel(QStringLiteral("VeXo Portal"), m_header);
    m_title->setObjectName(QStringLiteral("sidebarTitle"));
    setTextRole(m_title, TextRole::titleMedium);
    // With the header's paddings the name may not fit on one line: it wraps rather than being cut.
    m_title->setWordWrap(true);
    m_back = new GlyphButton(QStringLiteral("arrow_back_rounded"), 17, 5, 7, m_header);
    m_back->setObjectName(QStringLiteral("backButton"));
    m_back->setToolTip(QStringLiteral("Back"));
    m_search = new GlyphButton(QStringLiteral("search_rounded"), 17, 5, 7, m_header);
    m_search->setObjectName(QStringLiteral("searchButton"));
    m_search->setToolTip(QStringLiteral("Search (Ctrl+K)"));
    m_bell = new GlyphButton(QStringLiteral("notifications_none_rounded"), 18, 6, 8, m_header);
    m_bell->setObjectName(QStringLiteral("bellButton"));
    m_bell->setToolTip(QStringLiteral("Notifications"));
    connect(m_back, &QAbstractButton::clicked, this, &Sidebar::backTapped);
    connect(m_search, &QAbstractButton::clicked, this, &Sidebar::searchTapped);
    connect(m_bell, &QAbstractButton::clicked, this, &Sidebar::bellTapped);
    lay->addWidget(m_header);

    m_scroll = kit::scrollArea(nullptr, this);
    lay->addWidget(m_scroll, 1);

    lay->addWidget(new LineRule(Qt::Horizontal, this));
    m_settings = new NavItem(kSettingsIdx, this);
    m_settings->onTap = [this] { Q_EMIT itemTapped(kSettingsIdx); };
    lay->addWidget(m_settings);
    // Settings shares the map with the sections so that itemFor() finds it; rebuildList() has to
    // leave this entry alone.
    m_items.insert(kSettingsIdx, m_settings);

    auto *bottom = new QHBoxLayout;
    bottom->setContentsMargins(0, 4, 6, 12);
    bottom->setSpacing(0);
    m_clock = new QLabel(this);
    m_clock->setObjectName(QStringLiteral("sidebarClock"));
    m_clock->setFont(vFont(11));
    m_clock->setContentsMargins(18, 0, 0, 0);
    setTextRole(m_clock, TextRole::faint);
    bottom->addWidget(m_clock, 1);
    m_widthSwitch = new GlyphButton(QStringLiteral("chevron_left_rounded"), 17, 5, 7, this);
    m_widthSwitch->setObjectName(QStringLiteral("widthSwitch"));
    connect(m_widthSwitch, &QAbstractButton::clicked, this, &Sidebar::compactTapped);
    bottom->addWidget(m_widthSwitch);
    lay->addLayout(bottom);

    // A default snapshot with all sections makes the column complete before the first setState()
    // from outside.
    m_state.order = allSections();
    m_state.now = QDateTime::currentDateTime();
    setState(m_state);
}

// Covers just what forces new widgets. Sections 0 and 3 in a compact column give "0,3|c"; rules,
// folds and the badge are absent because refreshItems() applies them in place. The suffix keeps
// the key from being empty even without sections, so it differs from the initial m_builtKey and
// the first setState() builds the list.
QString Sidebar::structureKey() const
{
    QStringList parts;
    for (PortalSection s : m_state.order)
        parts << QString::number(int(s));
    return parts.join(QLatin1Char(',')) + (m_state.compact ? QStringLiteral("|c") : QStringLiteral("|w"));
}

void Sidebar::placeHeader()
{
    // A widget holds one layout at a time, so the old one must go before the new one can be
    // installed. Deleting a layout leaves its widgets alive, as they belong to m_header.
    delete m_header->layout();
    const bool compact = m_state.compact;
    m_logo->setVisible(!compact);
    m_logoSmall->setVisible(compact);
    m_title->setVisible(!compact);
    if (compact) {
        auto *col = new QVBoxLayout(m_header);
        col->setContentsMargins(14, 16, 8, 10);
        col->setSpacing(0);
        col->addWidget(m_logoSmall, 0, Qt::AlignHCenter);
        col->addSpacing(6);
        col->addWidget(m_back, 0, Qt::AlignHCenter);
        col->addWidget(m_search, 0, Qt::AlignHCenter);
        col->addWidget(m_bell, 0, Qt::AlignHCenter);
    } else {
        auto *row = new QHBoxLayout(m_header);
        row->setContentsMargins(14, 16, 8, 10);
        row->setSpacing(0);
        row->addWidget(m_logo);
        row->addSpacing(9);
        row->addWidget(m_title, 1);
        row->addWidget(m_back);
        row->addWidget(m_search);
        row->addWidget(m_bell);
    }
}

void Sidebar::rebuildList()
{
    m_builtKey = structureKey();
    setFixedWidth(m_state.compact ? kCompactWidth : kWidth);
    // the compact column is too narrow to share with a scrollbar; the wheel still scrolls it
    m_scroll->setVerticalScrollBarPolicy(m_state.compact ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAsNeeded);
    placeHeader();
    // The old list is deleted further down together with its rows and groups, so both maps drop
    // their pointers first. Settings lives outside the list and survives.
    for (auto it = m_items.begin(); it != m_items.end();) {
        if (it.key() == kSettingsIdx) {
            ++it;
            continue;
        }
        it = m_items.erase(it);
    }
    m_groups.clear();
    auto *list = new QWidget;
    list->setObjectName(QStringLiteral("sidebarList"));
    auto *col = new QVBoxLayout(list);
    col->setContentsMargins(0, 0, 0, 8);
    col->setSpacing(0);
    auto makeItem = [this](PortalSection s, QWidget *parent) {
        auto *item = new NavItem(int(s), parent);
        item->onTap = [this, s] { Q_EMIT itemTapped(int(s)); };
        m_items.insert(int(s), item);
        return item;
    };
    for (PortalSection s : m_state.order)
        if (sectionGroup(s) == NavGroup::pinned)
            col->addWidget(makeItem(s, list));
    // The groups follow the pinned rows in this fixed order; the state's order only arranges
    // sections within each of them. If it puts a work section before a pinned one, the pinned one
    // is still drawn first.
    for (NavGroup g : {NavGroup::work, NavGroup::life, NavGroup::play}) {
        auto *block = new GroupBlock(g, list);
        block->onHeaderTap = [this, g] { Q_EMIT groupTapped(g); };
        for (PortalSection s : m_state.order)
            if (sectionGroup(s) == g)
                block->addItem(makeItem(s, block));
        m_groups.insert(g, block);
        col->addWidget(block);
    }
    col->addStretch(1);
    m_scroll->setWidget(list); // deletes the previous list
    m_list = list;
}

void Sidebar::setState(const SidebarState &state)
{
    m_state = state;
    // Calling an empty std::function throws, so a snapshot without this test gets one that allows
    // every section.
    if (!m_state.allowed)
        m_state.allowed = [](PortalSection) { return true; };
    // The rebuild has to come first, as refreshItems() looks up a row for every section of the new
    // order.
    if (structureKey() != m_builtKey)
        rebuildList();
    refreshItems();
}

void Sidebar::refreshItems()
{
    const QTime at = m_state.now.time();
    for (PortalSection s : m_state.order) {
        NavItem *item = m_items.value(int(s));
        const SectionRule rule = m_state.rules.value(s, SectionRule{});
        // The dashboard stays listed even when its rule is disabled.
        const bool off = !rule.enabled && s != PortalSection::dashboard;
        item->setVisible(!off);
        const bool blocked = !m_state.allowed(s);
        // The time comes from the snapshot, so the start or end of a section's hours shows only
        // with the next setState().
        const bool available = sectionAvailable(m_state.rules, s, at);
        const bool usable = available && !blocked;
        // The hours appear only on a locked row whose rule has both ends. That includes a row
        // locked by the allowed test while its own hours are running.
        const QString window = (!usable && rule.from && rule.to) ? rule.windowLabel() : QString();
        item->setLook(m_state.compact, m_state.index == int(s), usable, window);
    }
    m_settings->setLook(m_state.compact, m_state.index == kSettingsIdx, true, QString());
    // Groups come after the rows because GroupBlock::setLook() measures the rows' final
    // visibility. The comparison adds 1 or 0, so three matching sections give 3, and a group
    // without any is hidden.
    for (auto it = m_groups.begin(); it != m_groups.end(); ++it) {
        int count = 0;
        for (PortalSection s : m_state.order)
            count += sectionGroup(s) == it.key();
        it.value()->setVisible(count > 0);
        it.value()->setLook(m_state.compact, m_state.folded.contains(navGroupName(it.key())), count);
    }
    m_back->setEnabled(m_state.canGoBack);
    m_bell->setBadge(m_state.alertCount);
    m_clock->setVisible(!m_state.compact);
    m_clock->setText(clockText());
    m_widthSwitch->setGlyph(m_state.compact ? QStringLiteral("chevron_right_rounded")
                                            : QStringLiteral("chevron_left_rounded"));
    m_widthSwitch->setToolTip(m_state.compact ? QStringLiteral("Expand sidebar") : QStringLiteral("Compact sidebar"));
    // The bottom row is found by position, as the last item of the column; adding anything after
    // it in the constructor would break this cast.
    auto *bottom = static_cast<QBoxLayout *>(layout()->itemAt(layout()->count() - 1)->layout());
    // With the clock hidden the switch is alone in the row, and dropping the right margin puts it
    // in the true centre.
    bottom->setAlignment(m_widthSwitch, m_state.compact ? Qt::AlignHCenter : Qt::Alignment());
    bottom->setContentsMargins(0, 4, m_state.compact ? 0 : 6, 12);
}

QString Sidebar::clockText() const
{
    // Formats the snapshot's time, so the clock advances only when a new state arrives.
    return usLocale().toString(m_state.now, QStringLiteral("ddd d MMM \u00b7 HH:mm"));
}

QWidget *Sidebar::itemFor(int index) const
{
    NavItem *item = m_items.value(index);
    // isHidden() asks about the row itself, so a row inside a folded group is still returned,
    // while a section that is switched off gives null, as an unknown index does.
    return item && !item->isHidden() ? item : nullptr;
}

QWidget *Sidebar::groupHeader(NavGroup g) const
{
    GroupBlock *b = m_groups.value(g);
    return b ? b->header() : nullptr;
}

void Sidebar::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), Vexo::bg2);
}

} // namespace vexo
