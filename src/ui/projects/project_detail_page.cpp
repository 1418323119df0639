/*
 * Builds a project's header from painted and standard widgets and refills it for whichever project
 * is handed in. The constructor lays out the fixed parts once; setProject then writes the texts,
 * repaints the avatar and badges, and rebuilds the row of run and link buttons from nothing. The
 * page acts on no click itself: each button ends in a signal, and the receiver decides what
 * happens. setProject may be called repeatedly, as it leaves nothing of the previous project
 * behind.
 */
#include "ui/projects/project_detail_page.h"

#include "ui/projects/project_paint.h"
#include "ui/theme.h"
#include "ui/widgets/vexo_widgets.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace vexo {

namespace {

// Holds its own copy of the project, so a repaint at any later time does not depend on the
// caller's object.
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
        paintProjectAvatar(p, QRectF(rect()), m_project);
    }

private:
    Project m_project;
};

// The status badge and category chip of the page, painted.
class BadgeRow : public QWidget {
public:
    using QWidget::QWidget;
    void set(ProjectStatus s, const QString &label, const QColor &color, char32_t icon)
    {
        m_status = s;
        m_label = label;
        m_color = color;
        m_icon = icon;
        // The row fixes its own size from the two measured parts, with 8 between them and 2 spare
        // against rounding down. A badge 50 wide and a chip 70.5 wide give int(128.5) + 2 = 130.
        const QSizeF a = statusBadgeSize(s), b = chipSize(label, 10.5, icon);
        setFixedSize(int(a.width() + 8 + b.width()) + 2, int(qMax(a.height(), b.height())) + 2);
        update();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        // Measured with the same arguments as in set(), so the chip starts where the fixed width
        // expects it; change the 10.5 or the 8 in both places.
        const QSizeF a = statusBadgeSize(m_status), b = chipSize(m_label, 10.5, m_icon);
        paintStatusBadge(p, QPointF(0, (height() - a.height()) / 2), m_status);
        paintChip(p, QPointF(a.width() + 8, (height() - b.height()) / 2), m_label, m_color, 10.5, m_icon);
    }

private:
    ProjectStatus m_status = ProjectStatus::dev;
    QString m_label;
    QColor m_color;
    char32_t m_icon = 0;
};

} // namespace

// Widgets are created without a parent; the layouts installed on the page take them in, and the
// page then deletes them.
ProjectDetailPage::ProjectDetailPage(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("projectDetail"));
    auto *col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(14);

    auto *top = new QHBoxLayout;
    m_back = new QPushButton(glyphIconOf(pglyph::back, Vexo::purpleHi), QStringLiteral("Projects"));
    m_back->setObjectName(QStringLiteral("detailBack"));
    setButtonKind(m_back, ButtonKind::text);
    m_back->setCursor(Qt::PointingHandCursor);
    m_edit = new QPushButton(glyphIconOf(pglyph::edit, Vexo::purpleHi), QStringLiteral("Edit"));
    m_edit->setObjectName(QStringLiteral("detailEdit"));
    setButtonKind(m_edit, ButtonKind::outlined);
    m_edit->setCursor(Qt::PointingHandCursor);
    top->addWidget(m_back);
    top->addStretch(1);
    top->addWidget(m_edit);
    col->addLayout(top);

    auto *head = new QHBoxLayout;
    head->setSpacing(16);
    auto *avatar = new AvatarView(64);
    m_avatar = avatar;
    head->addWidget(avatar, 0, Qt::AlignTop);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(6);
    m_name = vLabel(QString(), TextRole::headlineMedium);
    m_name->setObjectName(QStringLiteral("detailName"));
    m_name->setMinimumWidth(40);
    // Ignored drops the label's size hint, so a long name cannot force the page wider than its
    // container.
    m_name->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    m_badges = new BadgeRow;
    m_tagline = vLabel(QString(), TextRole::muted);
    m_tagline->setWordWrap(true);
    texts->addWidget(m_name);
    texts->addWidget(m_badges);
    texts->addWidget(m_tagline);
    head->addLayout(texts, 1);
    col->addLayout(head);

    m_links = new QHBoxLayout;
    m_links->setSpacing(6);
    col->addLayout(m_links);
    m_counts = vLabel(QString(), TextRole::faint);
    col->addWidget(m_counts);
    col->addStretch(1);

    connect(m_back, &QPushButton::clicked, this, &ProjectDetailPage::backRequested);
    connect(m_edit, &QPushButton::clicked, this, &ProjectDetailPage::editRequested);
}

void ProjectDetailPage::setProject(const Project &p, int openCount, const QString &catLabel, const QColor &catColor)
{
    m_project = p;
    // The member is a plain QWidget because the view class is local to this source; the
    // constructor put an AvatarView there, which makes the cast valid.
    static_cast<AvatarView *>(m_avatar)->setProject(p);
    // The name is cut to the page width less 120, but never below 80: a page 600 wide allows 480,
    // one 150 wide allows 80. The tooltip carries the full name.
    m_name->setText(QFontMetrics(m_name->font()).elidedText(p.name, Qt::ElideRight, qMax(80, width() - 120)));
    m_name->setToolTip(p.name);
    static_cast<BadgeRow *>(m_badges)->set(p.status, catLabel, catColor, categoryCode(p.category));
    m_tagline->setText(p.tagline);
    m_tagline->setVisible(!p.tagline.isEmpty());
    m_counts->setText(openCountText(openCount));

    // Empties the row, including the closing stretch. A stretch has no widget, so the first delete
    // gets null and does nothing; takeAt returns null once the row is empty.
    while (QLayoutItem *item = m_links->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    if (p.runType != RunType::none) {
        const bool mobile = p.runType == RunType::flutterMobile;
        auto *run =
            new QPushButton(glyphIconOf(mobile ? pglyph::phone : pglyph::playCircle, QColor::fromRgba(0xFF4EE774)),
                            mobile ? QStringLiteral("Simulate") : QStringLiteral("Run"));
        run->setObjectName(QStringLiteral("detailRun"));
        setButtonKind(run, ButtonKind::outlined);
        run->setCursor(Qt::PointingHandCursor);
        connect(run, &QPushButton::clicked, this, &ProjectDetailPage::runRequested);
        m_links->addWidget(run);
    }
    for (const ProjectLink &l : projectLinks(p)) {
        auto *b = new QPushButton(l.label);
        setButtonKind(b, ButtonKind::text);
        b->setCursor(Qt::PointingHandCursor);
        b->setToolTip(l.target);
        // The target is captured by value, since the list of links is gone by the time of a click.
        connect(b, &QPushButton::clicked, this, [this, t = l.target] { Q_EMIT linkRequested(t); });
        m_links->addWidget(b);
    }
    // Added last on each call, so the buttons stay packed to the left.
    m_links->addStretch(1);
}

} // namespace vexo
