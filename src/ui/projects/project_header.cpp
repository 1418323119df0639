/*
 * Builds and paints the head of a project page: name, tagline, chips, link buttons and store
 * ratings over a gradient card. The constructor makes the lasting widgets once; setProject then
 * stores the project, refills the tag and link lines and cuts the texts to the width, while
 * setStats refills the ratings line independently. The tagline label and the refresh button
 * survive these refills, and the other widgets in those lines are made anew. Button presses leave
 * the card as signals. The background is drawn separately from the child widgets and can be copied
 * from a kept picture.
 */
#include "ui/projects/project_header.h"

#include "core/app_db.h"
#include "ui/kit/clear_layout.h"
#include "ui/kit/glyph_button.h"
#include "ui/kit/kept_pictures.h"
#include "ui/kit/shaped_label.h"
#include "ui/kit/theme.h"
#include "ui/projects/chip_view.h"
#include "ui/projects/page_glyphs.h"
#include "ui/projects/page_text.h"
#include "ui/projects/project_page_data.h"
#include "ui/projects/project_paint.h"
#include "ui/projects/projects_data.h"
#include "ui/widgets/flow_layout.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QVBoxLayout>

namespace vexo {

namespace {

constexpr int kRadius = 18;
const QColor kCategoryBlue = QColor::fromRgba(0xFF4EA7E7);

// A fixed square that keeps its own copy of the project, so it has to be given every change
// through setProject.
class AvatarView : public QWidget {
public:
    explicit AvatarView(int size, QWidget *parent = nullptr) : QWidget(parent) { setFixedSize(size, size); }
    void setProject(const Project &p)
    {
        m_project = p;
        update();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        paintProjectAvatar(p, QRectF(rect()), m_project);
    }

private:
    Project m_project;
};

// A rating chip: star, rating (one decimal), optional " · count", two blanks and the label.
class RatingChip : public QWidget {
public:
    RatingChip(const RatingChipData &d, QWidget *parent = nullptr)
        : QWidget(parent), m_text(ratingChipText(d)), m_play(d.play)
    {
        setObjectName(QStringLiteral("ratingChip"));
        const QFontMetrics fm(vFont(10.5));
        // The width is 8 left, 13 for the star, 3 between, the text, 8 right and 2 for the border:
        // a text 50 wide gives 84. The height is the taller of star and text plus 6 and 2, so a
        // text 15 high gives 23. The size can be fixed because the text does not change after
        // construction.
        setFixedSize(8 + 13 + 3 + fm.horizontalAdvance(m_text) + 8 + 2, qMax(13, fm.height()) + 6 + 2);
    }
    QString text() const { return m_text; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QColor c = m_play ? QColor::fromRgba(0xFF4EE774) : Vexo::text;
        // Half a pixel inwards, so the 1 px outline lies on whole pixels and is not cut at the
        // widget's edge.
        const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        p.setPen(QPen(withAlphaF(c, 0.4), 1));
        p.setBrush(withAlphaF(c, 0.10));
        p.drawRoundedRect(r, 8, 8);
        paintGlyph(p, QRectF(8, 0, 13, height()), pageglyph::star, 13, c);
        p.setFont(vFont(10.5));
        p.setPen(c);
        // The text starts at 24, behind the star. The box reaches past the right edge, which does
        // not matter for left-aligned text whose width was measured in the constructor.
        p.drawText(QRectF(8 + 13 + 3, 0, width(), height()), Qt::AlignVCenter | Qt::AlignLeft, m_text);
    }

private:
    QString m_text;
    bool m_play;
};

QPushButton *linkButton(char32_t icon, const QString &label, const QColor &color)
{
    auto *b = new QPushButton(glyphIconOf(icon, color), label);
    b->setObjectName(QStringLiteral("projectLink"));
    b->setIconSize(QSize(16, 16));
    b->setFont(vFont(12.5));
    b->setCursor(Qt::PointingHandCursor);
    // One colour styles the whole button: full for the text, at 35 percent for the border and at 8
    // percent for the hover fill.
    b->setStyleSheet(QStringLiteral("QPushButton { color: %1; background: transparent; border: 1px solid %2;"
                                    " border-radius: 10px; padding: 10px 13px; font-size: 12.5px; }"
                                    "QPushButton:hover { background: %3; }")
                         .arg(cssColor(color), cssColor(withAlphaF(color, 0.35)), cssColor(withAlphaF(color, 0.08))));
    return b;
}

struct LinkSpec {
    QString label;
    char32_t icon;
    QColor color;
};

// Theme colours are read at each call, so buttons have to be made again after a theme change to
// pick up the new ones.
LinkSpec linkSpec(LinkKind k)
{
    switch (k) {
    case LinkKind::play:
        return {QStringLiteral("Google Play"), pglyph::play, QColor::fromRgba(0xFF4EE774)};
    case LinkKind::appStore:
        return {QStringLiteral("App Store"), pglyph::apple, Vexo::text};
    case LinkKind::store:
        return {QStringLiteral("Steam"), pglyph::storefront, QColor::fromRgba(0xFF66C0F4)};
    case LinkKind::website:
        return {QStringLiteral("Website"), pglyph::web, Vexo::lilac};
    case LinkKind::discord:
        return {QStringLiteral("Discord"), pglyph::forum, QColor::fromRgba(0xFF7289DA)};
    case LinkKind::repo:
        return {QStringLiteral("GitHub"), pglyph::code, Vexo::purpleHi};
    case LinkKind::brand:
        return {QStringLiteral("Brand kit"), pglyph::palette, Vexo::lilac};
    case LinkKind::folder:
        return {QStringLiteral("Project folder"), pglyph::folder, Vexo::warn};
    }
    // Reached only by a value without a case above. As the switch has no default, a compiler can
    // warn when a new LinkKind is not handled.
    return {QString(), pglyph::web, Vexo::lilac};
}

// Puts inner into a new widget with a 6 px left margin. The layout makes the wrapper its parent,
// so inner is deleted along with it.
QWidget *indented(QWidget *inner)
{
    auto *w = new QWidget;
    auto *row = new QHBoxLayout(w);
    row->setContentsMargins(6, 0, 0, 0);
    row->addWidget(inner);
    return w;
}

} // namespace

ProjectHeaderCard::ProjectHeaderCard(QWidget *parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("projectHeader"));
    // The painted card has rounded corners, and what lies behind it has to show outside them.
    setAttribute(Qt::WA_TranslucentBackground);
    auto *col = new QVBoxLayout(this);
    col->setContentsMargins(14, 14, 14, 16);
    col->setSpacing(0);

    auto *top = new QHBoxLayout;
    top->setSpacing(0);
    m_back = new GlyphButton(pageglyph::back, 22, Vexo::muted, QStringLiteral("All projects"));
    m_back->setObjectName(QStringLiteral("detailBack"));
    top->addWidget(m_back, 0, Qt::AlignVCenter);
    top->addSpacing(4);
    auto *avatar = new AvatarView(54);
    // Held as a plain QWidget because AvatarView is known only in this source file; setProject
    // casts it back.
    m_avatar = avatar;
    top->addWidget(avatar, 0, Qt::AlignVCenter);
    top->addSpacing(14);

    m_textColumn = new QWidget;
    m_textColumn->setMinimumWidth(60);
    // Ignored keeps the width the texts would like out of the layout, so a long name cannot widen
    // the card. fitTexts cuts the texts to whatever width this column is given.
    m_textColumn->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    auto *texts = new QVBoxLayout(m_textColumn);
    texts->setContentsMargins(0, 0, 0, 0);
    texts->setSpacing(3);
    auto *nameLine = new QWidget;
    auto *nameFlow = new FlowLayout(12, 4, false, nameLine);
    m_name = new ShapedLabel; // one elided line, shaped once for every repaint
    m_name->setObjectName(QStringLiteral("detailName"));
    m_name->setFont(vFont(24, QFont::Bold, true));
    m_name->setMinimumWidth(40);
    setTextColor(m_name, [] { return Vexo::text; });
    m_badge = new ChipView;
    nameFlow->addWidget(m_name);
    nameFlow->addWidget(m_badge);
    texts->addWidget(nameLine);
    m_tagLine = new QWidget;
    m_tagFlow = new FlowLayout(8, 4, false, m_tagLine);
    // Not placed in the flow here: rebuildLinks adds it when the project has a tagline.
    m_tagline = pageText(QString(), 12.5, QFont::Normal, [] { return Vexo::muted; });
    m_tagline->setObjectName(QStringLiteral("detailTagline"));
    m_tagline->setMinimumWidth(40);
    texts->addWidget(m_tagLine);
    top->addWidget(m_textColumn, 1);

    m_edit = new GlyphButton(pageglyph::edit, 18, Vexo::muted, QStringLiteral("Edit project"));
    m_edit->setObjectName(QStringLiteral("detailEdit"));
    top->addWidget(m_edit, 0, Qt::AlignTop);
    col->addLayout(top);

    col->addSpacing(10);
    m_linkLine = new QWidget;
    m_linkLine->setObjectName(QStringLiteral("detailLinks"));
    m_linkFlow = new FlowLayout(8, 8, false, m_linkLine);
    col->addWidget(indented(m_linkLine));

    m_ratingsLine = new QWidget;
    m_ratingsLine->setObjectName(QStringLiteral("detailRatings"));
    auto *ratingsBox = new QWidget;
    auto *ratingsCol = new QVBoxLayout(ratingsBox);
    ratingsCol->setContentsMargins(6, 8, 0, 0);
    ratingsCol->addWidget(m_ratingsLine);
    m_ratingsFlow = new FlowLayout(10, 4, false, m_ratingsLine);
    m_refresh = new GlyphButton(pageglyph::refresh, 14, Vexo::faint, QStringLiteral("Refresh store ratings"));
    m_refresh->setObjectName(QStringLiteral("ratingsRefresh"));
    m_ratingsFlow->addWidget(m_refresh);
    col->addWidget(ratingsBox);
    // The outer box is hidden rather than the line inside it, so that its 8 px top margin goes
    // away too. It stays hidden until setStats gets a value.
    ratingsBox->hide();
    // setStats finds the box again through this property, so the name must be the same in both
    // places.
    m_ratingsLine->setProperty("box", QVariant::fromValue<QObject *>(ratingsBox));

    connect(m_back, &QAbstractButton::clicked, this, &ProjectHeaderCard::backRequested);
    connect(m_edit, &QAbstractButton::clicked, this, &ProjectHeaderCard::editRequested);
    connect(m_refresh, &QAbstractButton::clicked, this, &ProjectHeaderCard::refreshRequested);
    // The glyph buttons and chips were given their colours as values, so a new theme has to be
    // passed to them again. rebuildLinks does this for the chips and link buttons by replacing
    // them.
    onTheme(this, [this] {
        m_back->setGlyph(pageglyph::back, Vexo::muted);
        m_edit->setGlyph(pageglyph::edit, Vexo::muted);
        m_refresh->setGlyph(pageglyph::refresh, Vexo::faint);
        rebuildLinks();
        update();
    });
}

void ProjectHeaderCard::setProject(const Project &p)
{
    m_project = p;
    static_cast<AvatarView *>(m_avatar)->setProject(p);
    // The badge must have its new status before fitTexts runs, which subtracts the badge's width
    // from the room for the name.
    m_badge->setStatus(p.status);
    rebuildLinks();
    fitTexts();
    update();
}

void ProjectHeaderCard::setNarrow(bool narrow)
{
    if (m_narrow == narrow)
        return;
    m_narrow = narrow;
    // The font is changed first because fitTexts measures the name with the label's current font.
    m_name->setFont(vFont(narrow ? 20 : 24, QFont::Bold, true));
    fitTexts();
}

void ProjectHeaderCard::rebuildLinks()
{
    // Tag line: tagline, category chip, platform chips.
    while (QLayoutItem *item = m_tagFlow->takeAt(0)) {
        // The tagline label is only taken out of the flow, since it is used again below; the chips
        // are discarded. Deleting the item frees the layout's entry and not the widget it pointed
        // to.
        if (item->widget() && item->widget() != m_tagline)
            kit::discardWidget(item->widget());
        delete item;
    }
    if (!m_project.tagline.isEmpty())
        m_tagFlow->addWidget(m_tagline);
    // Taking the label out of the flow neither hides nor deletes it, so without this an old
    // tagline would stay visible on a project that has none.
    m_tagline->setVisible(!m_project.tagline.isEmpty());
    auto *cat = new ChipView;
    cat->setObjectName(QStringLiteral("detailCategory"));
    cat->setChip(ProjectCat::label(m_project.category), kCategoryBlue, 10.5, categoryCode(m_project.category));
    m_tagFlow->addWidget(cat);
    for (const QString &tag : m_project.platformTags()) {
        auto *chip = new ChipView;
        chip->setObjectName(QStringLiteral("detailPlatform"));
        chip->setChip(tag, Vexo::lilac, 10.5);
        m_tagFlow->addWidget(chip);
    }

    // Run button first, then the links in their order.
    kit::clearLayout(m_linkFlow);
    // Every run type except none gets a button. flutterMobile shows a phone and "Simulate", the
    // others a play sign and "Run".
    if (m_project.runType != RunType::none) {
        const bool mobile = m_project.runType == RunType::flutterMobile;
        auto *run = new QPushButton(glyphIconOf(mobile ? pglyph::phone : pglyph::play, QColor(Qt::white)),
                                    mobile ? QStringLiteral("Simulate") : QStringLiteral("Run"));
        run->setObjectName(QStringLiteral("detailRun"));
        run->setIconSize(QSize(17, 17));
        run->setCursor(Qt::PointingHandCursor);
        run->setStyleSheet(QStringLiteral("QPushButton { background: #2E7D32; color: #ffffff; border: none;"
                                          " border-radius: 10px; padding: 11px 15px; font-size: 12.5px;"
                                          " font-weight: 600; }"
                                          "QPushButton:hover { background: #388E3C; }"));
        connect(run, &QPushButton::clicked, this, &ProjectHeaderCard::runRequested);
        m_linkFlow->addWidget(run);
    }
    for (const ProjectLink &l : projectLinks(m_project)) {
        const LinkSpec s = linkSpec(l.kind);
        auto *b = linkButton(s.icon, s.label, s.color);
        b->setToolTip(l.target);
        // The target is copied into the lambda, because the list that l refers to is gone by the
        // time the button is clicked.
        connect(b, &QPushButton::clicked, this, [this, t = l.target] { Q_EMIT linkRequested(t); });
        m_linkFlow->addWidget(b);
    }
    // The number of buttons may have changed, and with it the rows they wrap into, so the layout
    // around the line has to ask for its size again.
    m_linkLine->updateGeometry();
}

// Empties the line, adds one chip per rating and puts the refresh button back at the end. Without
// stats the whole box is hidden; with stats that give no chips, the refresh button still shows.
void ProjectHeaderCard::setStats(const std::optional<StoreStatsData> &stats)
{
    while (m_ratingsFlow->count() > 0) {
        QLayoutItem *item = m_ratingsFlow->takeAt(0);
        // The refresh button must survive: m_refresh points to it and its click was connected
        // once, in the constructor.
        if (item->widget() != m_refresh)
            kit::discardWidget(item->widget());
        delete item;
    }
    if (stats)
        for (const RatingChipData &c : ratingChips(*stats))
            m_ratingsFlow->addWidget(new RatingChip(c));
    m_ratingsFlow->addWidget(m_refresh);
    auto *box = qobject_cast<QWidget *>(m_ratingsLine->property("box").value<QObject *>());
    box->setVisible(stats.has_value());
    m_ratingsLine->updateGeometry();
}

QList<QPushButton *> ProjectHeaderCard::linkButtons() const
{
    QList<QPushButton *> out;
    // The layout keeps the order in which rebuildLinks added the buttons, so the run button comes
    // first when there is one.
    for (int i = 0; i < m_linkFlow->count(); ++i)
        if (auto *b = qobject_cast<QPushButton *>(m_linkFlow->itemAt(i)->widget()))
            out << b;
    return out;
}

QStringList ProjectHeaderCard::ratingTexts() const
{
    QStringList out;
    for (int i = 0; i < m_ratingsFlow->count(); ++i)
        if (auto *c = dynamic_cast<RatingChip *>(m_ratingsFlow->itemAt(i)->widget()))
            out << c->text();
    return out;
}

void ProjectHeaderCard::fitTexts()
{
    // Long names and taglines are cut to the column, with the full text as tooltip.
    const int room = qMax(60, m_textColumn->width());
    // The badge and the flow's gap of 12 share the line with the name. In a column of 400 with a
    // badge of 90 the name gets 298; in a column of 140 only 38 would remain, so the lower limit
    // of 60 applies.
    const int nameRoom = qMax(60, room - m_badge->sizeHint().width() - 12);
    // Cut from the project's full name and not from the label's present text, so letters lost on a
    // narrow card come back when it grows.
    m_name->setText(QFontMetrics(m_name->font()).elidedText(m_project.name, Qt::ElideRight, nameRoom));
    m_name->setToolTip(m_project.name);
    m_tagline->setText(QFontMetrics(m_tagline->font()).elidedText(m_project.tagline, Qt::ElideRight, room));
    m_tagline->setToolTip(m_project.tagline);
}

void ProjectHeaderCard::resizeEvent(QResizeEvent *e)
{
    QFrame::resizeEvent(e);
    fitTexts();
}

void ProjectHeaderCard::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The card repaints with every reload of the page: copied from its picture while the project
    // and the size stay the same.
    static KeptPictures kept;
    // A static's initialiser runs once, so the budget of 8 << 20 (8388608) is set at the first
    // paint only. The kept pictures are static as well and shared by all header cards.
    static const bool budgeted = [] {
        kept.setBudget(qint64(8) << 20); // a few cards as wide as a large window
        return true;
    }();
    Q_UNUSED(budgeted);
    // paintCard draws from the origin, so the painter is first moved to the corner of the box it
    // is given.
    auto paint = [this](QPainter &q, const QRectF &box) {
        q.translate(box.topLeft());
        paintCard(q);
    };
    // The icon's file may be replaced under the same name: its time is part of the key.
    QString key = rowPictureKey(m_project.toRow());
    if (!m_project.iconPath.isEmpty())
        key += QString::number(QFileInfo(AppDb::resolveAsset(m_project.iconPath)).lastModified().toMSecsSinceEpoch());
    // When draw returns false, the card is painted straight onto the widget.
    if (!kept.draw(p, QRectF(rect()), Qt::transparent, devicePixelRatioF(), key, paint))
        paintCard(p);
}

// Works from the bottom up: gradient, watermark, outline. The outline comes last so that the
// watermark cannot cover it.
void ProjectHeaderCard::paintCard(QPainter &p) const
{
    const QColor accent = QColor::fromRgba(m_project.color());
    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath box;
    box.addRoundedRect(r, kRadius, kRadius);
    QLinearGradient g(r.topLeft(), r.bottomRight());
    // This stop is translucent, so what lies behind the card shines through at the top left, less
    // and less towards the middle.
    g.setColorAt(0, withAlphaF(accent, 0.32));
    g.setColorAt(0.5, Vexo::panel);
    g.setColorAt(1, Vexo::bg2);
    p.fillPath(box, g);
    // The clip is limited to the watermark by save and restore. Left in place, it would also cut
    // off the outer half of the outline, which is centred on the same path.
    p.save();
    p.setClipPath(box);
    // The avatar as a watermark, 34 px past the top and right edges so the box cuts it.
    const QRectF mark(width() - 190 + 34, -34, 190, 190);
    // On a card 800 wide the mark runs from x 644 to 834 and from y -34 to 156, and the clip
    // removes what lies outside the box.
    paintProjectAvatar(p, mark, m_project, 0.14);
    p.restore();
    p.setPen(QPen(withAlphaF(accent, 0.45), 1));
    p.setBrush(Qt::NoBrush);
    p.drawPath(box);
}

} // namespace vexo
