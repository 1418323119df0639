/*
 * A modal form edits a copy of one business, and an empty m_profile means that a new one is being
 * made, which decides the title, the buttons and the kind of write. The chosen colour lives in
 * m_color, and the swatches only mirror it through chooseColor(). Both save() and remove() check
 * their preconditions first and then pass commit() a job together with the message for a failure.
 * The jobs carry their own values, so they don't read the dialog's members while they run.
 */
#include "ui/finances/profile_editor.h"

#include "core/app_db.h"
#include "core/ops/finance_ops.h"
#include "core/settings/setting_store.h"
#include "services/error_log.h"
#include "ui/finances/finances_keys.h"
#include "ui/widgets/role_label.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace vexo {

namespace {
// A round colour swatch with a ring while chosen.
class ColorSwatch : public QPushButton {
public:
    ColorSwatch(quint32 argb, QWidget *parent) : QPushButton(parent), m_argb(argb)
    {
        setFixedSize(30, 30);
        // A checkable button flips itself on each click, so clicking the chosen swatch again would
        // clear its ring. The clicked handler then runs chooseColor(), which checks it again.
        setCheckable(true);
        setCursor(Qt::PointingHandCursor);
        setFlat(true);
        setStyleSheet(QStringLiteral("QPushButton { border: none; background: transparent; }"));
    }
    quint32 argb() const { return m_argb; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor::fromRgba(m_argb));
        // In the 30-pixel box the disc is 20 pixels wide. The ring's 2-pixel pen covers 0.5 to 2.5
        // pixels from the edge, which leaves a gap of 2.5 pixels before the disc.
        p.drawEllipse(QRectF(rect()).adjusted(5, 5, -5, -5));
        if (isChecked()) {
            p.setPen(QPen(Vexo::text, 2));
            p.setBrush(Qt::NoBrush);
            p.drawEllipse(QRectF(rect()).adjusted(1.5, 1.5, -1.5, -1.5));
        }
    }

private:
    quint32 m_argb;
};

// Stores the business and, for a new one, makes it the section's book: one op, all or none.
QCoro::Task<> storeProfile(std::shared_ptr<FinProfile> p, bool fresh, std::optional<FinProfile> loaded)
{
    // `loaded` is the business as it was when the editor opened, and is empty for a new one. The
    // id that comes back is put into the shared profile.
    p->id = co_await ops::saveFinProfile(AppDb::instance(), *p, fresh, std::move(loaded));
}
} // namespace

// The order of initialisation matters here. The base class reads `profile` for the title before it
// is moved from, and m_color reads m_profile, which works because the header declares m_profile
// first.
FinProfileEditor::FinProfileEditor(QWidget *parent, std::optional<FinProfile> profile, std::optional<qint64> selected)
    : EditorFrame(parent, profile ? QStringLiteral("Edit business") : QStringLiteral("New business"), 360),
      m_profile(std::move(profile)), m_selected(selected),
      m_color(m_profile ? m_profile->colorValue : fin::kProfileColors[0])
{
    confirmDelete = [](QWidget *w) {
        return askConfirm(w, QStringLiteral("Delete business?"),
                          QStringLiteral("Its entries are not lost \u2014 they move to Personal."),
                          QStringLiteral("Delete"), QStringLiteral("Keep"));
    };
    QVBoxLayout *col = content();
    auto *label = vLabel(QStringLiteral("Business name"), TextRole::muted);
    label->setFont(vFont(12));
    col->addWidget(label);
    m_name = new QLineEdit(m_profile ? m_profile->name : QString());
    m_name->setObjectName(QStringLiteral("profileName"));
    m_name->setPlaceholderText(QStringLiteral("Acme Studio, webshop\u2026"));
    m_name->setAccessibleName(QStringLiteral("Business name"));
    col->addWidget(m_name);

    auto *colors = new QHBoxLayout;
    colors->setSpacing(2);
    colors->addWidget(vLabel(QStringLiteral("Color:"), TextRole::muted));
    colors->addSpacing(6);
    for (quint32 c : fin::kProfileColors) {
        auto *s = new ColorSwatch(c, card());
        connect(s, &QPushButton::clicked, this, [this, c] { chooseColor(c); });
        m_swatches << s;
        colors->addWidget(s);
    }
    colors->addStretch(1);
    col->addLayout(colors);

    if (m_profile)
        connect(addDeleteAction(), &QPushButton::clicked, this, [this] { runLogged(remove()); });
    addCancelAction();
    connect(addPrimaryAction(m_profile ? QStringLiteral("Save") : QStringLiteral("Add")), &QPushButton::clicked, this,
            [this] { runLogged(save()); });
    fitContent();

    // Rings the swatch of the starting colour. A stored colour that is not among kProfileColors
    // rings none, but it stays in m_color and is saved unchanged unless a swatch is clicked.
    chooseColor(m_color);
    m_name->setFocus();
}

void FinProfileEditor::chooseColor(quint32 argb)
{
    m_color = argb;
    // The cast holds because the constructor puts nothing but ColorSwatch objects into m_swatches.
    // Comparing the full value, alpha included, leaves at most the matching swatches checked.
    for (QPushButton *s : m_swatches)
        s->setChecked(static_cast<ColorSwatch *>(s)->argb() == argb);
}

QCoro::Task<> FinProfileEditor::save()
{
    const QString name = m_name->text().trimmed();
    // A name of blanks only counts as empty, and the form then stays open with nothing written.
    // m_busy keeps a second click from starting another write.
    if (name.isEmpty() || m_busy)
        co_return;
    const bool fresh = !m_profile;
    // Starting from the loaded profile carries over its id and the fields this form doesn't show;
    // only the name and colour are replaced below.
    auto p = std::make_shared<FinProfile>(m_profile.value_or(FinProfile()));
    if (fresh)
        p->sortOrder = 0;
    p->name = name;
    p->colorValue = m_color;
    auto job = commit([p, fresh, loaded = m_profile] { return storeProfile(p, fresh, loaded); },
                      QStringLiteral("Could not save the business"));
    co_await std::move(job);
}

QCoro::Task<> FinProfileEditor::remove()
{
    if (!m_profile || !m_profile->id || m_busy)
        co_return;
    // The dialog can be destroyed while the question is open, so `self` has to be checked before
    // any member is read after the wait.
    QPointer<FinProfileEditor> self(this);
    auto asking = confirmDelete(this);
    const bool yes = co_await std::move(asking);
    if (!yes || !self)
        co_return;
    // The flag is true only if the business being deleted is also the section's book: deleting 5
    // while 3 is selected passes false, and the selection is left out of it.
    auto job = commit(
        [id = *m_profile->id, selected = m_selected == m_profile->id] {
            return ops::deleteFinProfile(AppDb::instance(), id, selected);
        },
        QStringLiteral("Could not delete the business"));
    co_await std::move(job);
}

QCoro::Task<> editFinProfile(QWidget *parent, std::optional<FinProfile> profile, std::optional<qint64> selected)
{
    auto *dialog = new FinProfileEditor(parent, std::move(profile), selected);
    co_await runModal(dialog);
}

} // namespace vexo
