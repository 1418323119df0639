#include "ui/finances/profile_editor.h"

#include "core/app_db.h"
#include "services/error_log.h"
#include "ui/finances/finances_keys.h"
#include "ui/widgets/vexo_widgets.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>

namespace vexo {

namespace {
// A round colour swatch with a ring while chosen.
class ColorSwatch : public QPushButton {
public:
    ColorSwatch(quint32 argb, QWidget *parent) : QPushButton(parent), m_argb(argb)
    {
        setFixedSize(30, 30);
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

QPushButton *actionButton(const QString &text, ButtonKind kind)
{
    auto *b = new QPushButton(text);
    setButtonKind(b, kind);
    b->setAutoDefault(false);
    b->setDefault(false);
    b->setCursor(Qt::PointingHandCursor);
    return b;
}
} // namespace

FinProfileEditor::FinProfileEditor(QWidget *parent, std::optional<FinProfile> profile, std::optional<qint64> selected)
    : VexoModal(parent), m_profile(std::move(profile)), m_selected(selected),
      m_color(m_profile ? m_profile->colorValue : fin::kProfileColors[0])
{
    confirmDelete = [](QWidget *w) {
        return askConfirm(w, QStringLiteral("Delete business?"),
                          QStringLiteral("Its entries are not lost \u2014 they move to Personal."),
                          QStringLiteral("Delete"), QStringLiteral("Keep"));
    };
    setCardWidth(360);
    auto *col = new QVBoxLayout(card());
    col->setContentsMargins(22, 20, 22, 16);
    col->setSpacing(12);
    col->addWidget(
        vLabel(m_profile ? QStringLiteral("Edit business") : QStringLiteral("New business"), TextRole::titleLarge));
    auto *label = vLabel(QStringLiteral("Business name"), TextRole::muted);
    label->setFont(vFont(12));
    col->addWidget(label);
    m_name = new QLineEdit(m_profile ? m_profile->name : QString());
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

    m_error = vLabel(QString());
    m_error->setWordWrap(true);
    m_error->setStyleSheet(QStringLiteral("color: %1;").arg(Vexo::err.name()));
    m_error->hide();
    col->addWidget(m_error);

    auto *actions = new QHBoxLayout;
    actions->setSpacing(8);
    if (m_profile) {
        m_delete = actionButton(QStringLiteral("Delete"), ButtonKind::text);
        m_delete->setStyleSheet(QStringLiteral("color: %1;").arg(Vexo::err.name()));
        connect(m_delete, &QPushButton::clicked, this, [this] { runLogged(remove()); });
        actions->addWidget(m_delete);
    }
    actions->addStretch(1);
    auto *cancel = actionButton(QStringLiteral("Cancel"), ButtonKind::text);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    actions->addWidget(cancel);
    m_save = actionButton(m_profile ? QStringLiteral("Save") : QStringLiteral("Add"), ButtonKind::filled);
    connect(m_save, &QPushButton::clicked, this, [this] { runLogged(save()); });
    actions->addWidget(m_save);
    col->addLayout(actions);

    chooseColor(m_color);
    m_name->setFocus();
}

void FinProfileEditor::chooseColor(quint32 argb)
{
    m_color = argb;
    for (QPushButton *s : m_swatches)
        s->setChecked(static_cast<ColorSwatch *>(s)->argb() == argb);
}

void FinProfileEditor::showError(const QString &text)
{
    m_error->setText(text);
    m_error->setVisible(!text.isEmpty());
}

QCoro::Task<> FinProfileEditor::save()
{
    const QString name = m_name->text().trimmed();
    if (name.isEmpty() || m_busy)
        co_return;
    m_busy = true;
    QPointer<FinProfileEditor> self(this);
    const bool fresh = !m_profile;
    FinProfile p = m_profile.value_or(FinProfile());
    if (fresh)
        p.sortOrder = 0;
    p.name = name;
    p.colorValue = m_color;
    AppDb &db = AppDb::instance();
    try {
        p.id = co_await db.saveFinProfile(p);
        if (fresh && p.id)
            co_await db.setSetting(fin::kProfile, QString::number(*p.id));
    } catch (const std::exception &e) {
        if (self) {
            m_busy = false;
            showError(QStringLiteral("Could not save the business: ") + QString::fromUtf8(e.what()));
        }
        co_return;
    }
    if (!self)
        co_return;
    m_busy = false;
    accept();
}

QCoro::Task<> FinProfileEditor::remove()
{
    if (!m_profile || !m_profile->id || m_busy)
        co_return;
    QPointer<FinProfileEditor> self(this);
    auto asking = confirmDelete(this);
    const bool yes = co_await std::move(asking);
    if (!yes || !self)
        co_return;
    m_busy = true;
    const qint64 id = *m_profile->id;
    AppDb &db = AppDb::instance();
    try {
        co_await db.deleteFinProfile(id);
        if (m_selected == id)
            co_await db.setSetting(fin::kProfile, fin::kProfileDefault);
    } catch (const std::exception &e) {
        if (self) {
            m_busy = false;
            showError(QStringLiteral("Could not delete the business: ") + QString::fromUtf8(e.what()));
        }
        co_return;
    }
    if (!self)
        co_return;
    m_busy = false;
    done(QDialog::Accepted);
}

QCoro::Task<> editFinProfile(QWidget *parent, std::optional<FinProfile> profile, std::optional<qint64> selected)
{
    auto *dialog = new FinProfileEditor(parent, std::move(profile), selected);
    co_await runModal(dialog);
}

} // namespace vexo
