/*
 * Shows a dialog for creating or editing a project, and reports to the caller what became of it.
 * The constructor copies the record into controls and a few member values; edits stay there until
 * save() builds a new record from them and hands it to the database operation. Two tables drive
 * the form: one lists the text fields for both filling and saving, the other describes the run
 * types. Choosing an icon, saving and deleting are coroutines started from button clicks.
 * editProject wraps it all: it opens the dialog, waits, and returns the saved, deleted and removed
 * values.
 */
#include "ui/projects/project_editor.h"

#include "core/app_db.h"
#include "core/ops/project_ops.h"
#include "services/error_log.h"
#include "services/project_icons.h"
#include "ui/kit/picker_owner.h"
#include "ui/kit/styled_button.h"
#include "ui/kit/theme.h"
#include "ui/projects/project_paint.h"
#include "ui/projects/projects_data.h"
#include "ui/widgets/divider.h"
#include "ui/widgets/flow_layout.h"
#include "ui/widgets/role_label.h"
#include "ui/widgets/undo_delete.h"

#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace vexo {

namespace {

constexpr int kBoxWidth = 500, kBoxHeight = 480;

// The icon preview: the picture at its stored path, or a placeholder. The path is not resolved
// here, so a path written by another installation shows the placeholder.
class IconPreview : public QWidget {
public:
    // Shows the picture cropped to a square with rounded corners.
    explicit IconPreview(QWidget *parent = nullptr) : QWidget(parent) { setFixedSize(52, 52); }
    void setPath(const QString &path)
    {
        // The old picture is dropped first, so an empty, missing or undecodable path falls back to
        // the placeholder instead of keeping the last icon.
        m_pixmap = QPixmap();
        if (!path.isEmpty() && QFileInfo(path).isFile()) {
            QImage img(path);
            if (!img.isNull()) {
                // Takes the largest centred square: a 300 by 200 image gives side 200, cut from x
                // = 50, y = 0. Scaling goes to 156, three times the 52 of the widget, which leaves
                // detail for high-density screens.
                const int side = qMin(img.width(), img.height());
                img = img.copy((img.width() - side) / 2, (img.height() - side) / 2, side, side);
                m_pixmap = QPixmap::fromImage(img.scaled(156, 156, Qt::KeepAspectRatio, Qt::SmoothTransformation));
            }
        }
        update();
    }
    bool showsImage() const { return !m_pixmap.isNull(); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        QPainterPath clip;
        clip.addRoundedRect(QRectF(rect()), 12, 12);
        // The clip is set before either branch draws, so picture and placeholder get the same
        // rounded corners.
        p.setClipPath(clip);
        if (!m_pixmap.isNull()) {
            p.drawPixmap(rect(), m_pixmap);
        } else {
            p.fillRect(rect(), Vexo::bg2);
            paintGlyph(p, rect(), pglyph::image, 24, Vexo::faint);
        }
    }

private:
    QPixmap m_pixmap;
};

// One text row of the form. The label and hint are UTF-8; a null hint means no placeholder text.
struct FieldRow {
    ProjectEditor::Field field;
    const char *label;
    const char *hint;
};

// The order here is the order on screen. The constructor creates a line edit per row and save()
// reads each one back, so a new field needs a row here and a case in recordField.
const FieldRow kFields[] = {
    {ProjectEditor::Field::name, "Name", nullptr},
    {ProjectEditor::Field::tagline, "Tagline", nullptr},
    {ProjectEditor::Field::platform, "Platform tags", "Android \u00B7 iOS \u00B7 Steam"},
    {ProjectEditor::Field::play, "Google Play URL", nullptr},
    {ProjectEditor::Field::appStore, "App Store URL", nullptr},
    {ProjectEditor::Field::store, "Steam / store URL", "https://store.steampowered.com/app/..."},
    {ProjectEditor::Field::website, "Website URL", "https://..."},
    {ProjectEditor::Field::discord, "Discord invite URL", "https://discord.com/invite/..."},
    {ProjectEditor::Field::repo, "GitHub repo URL", nullptr},
    {ProjectEditor::Field::local, "Local folder", "C:\\Code\\..."},
    {ProjectEditor::Field::brand, "Brand kit / marketing folder or URL", "C:\\Code\\...\\marketing"},
};

// Maps a field to the matching string inside p, for reading in the constructor and for writing in
// save(). The pointer refers into p and must not outlive it.
QString *recordField(Project &p, ProjectEditor::Field f)
{
    using F = ProjectEditor::Field;
    switch (f) {
    case F::name:
        return &p.name;
    case F::tagline:
        return &p.tagline;
    case F::platform:
        return &p.platform;
    case F::play:
        return &p.playUrl;
    case F::appStore:
        return &p.appStoreUrl;
    case F::store:
        return &p.storeUrl;
    case F::website:
        return &p.websiteUrl;
    case F::discord:
        return &p.discordUrl;
    case F::repo:
        return &p.repoUrl;
    case F::local:
        return &p.localPath;
    case F::brand:
        return &p.brandPath;
    }
    // Reached only by a value outside the listed cases. A field added without its own case would
    // land here and overwrite the name on save.
    return &p.name;
}

// One entry of the run type list: item is the text in the list, while label, hint and help
// describe the target field below it.
struct RunSpec {
    RunType type;
    const char *item;
    const char *label;
    const char *hint;
    const char *help;
};

const RunSpec kRunTypes[] = {
    {RunType::none, "Off", "", "", ""},
    {RunType::windowsExe, "Windows .exe", ".exe path (optional \u2014 auto-found under Local folder)",
     "C:\\Code\\...\\Release\\app.exe", "Starts the built Windows executable."},
    {RunType::flutterMobile, "Flutter app (emulator)", "Flutter project dir (optional \u2014 defaults to Local folder)",
     "C:\\Code\\MyApp", "Boots an Android emulator (Windows) or iOS Simulator (Mac), then runs flutter run."},
    {RunType::webServer, "Web server (npm start)",
     "Address to open (optional \u2014 defaults to http://localhost:3000)", "http://localhost:5173",
     "Runs npm start in the Local folder, then opens the address."},
};

QLabel *fieldLabel(const QString &text)
{
    auto *l = vLabel(text, TextRole::muted);
    l->setFont(vFont(11.5));
    return l;
}

} // namespace

// Returns a reference to one shared function object, so assigning to it replaces the file dialog
// for every editor. A replacement must return an empty string for a cancelled choice, as the Qt
// dialog does.
std::function<QString(QWidget *)> &ProjectEditor::imagePicker()
{
    static std::function<QString(QWidget *)> picker = [](QWidget *parent) {
        return pickFor(parent, [&](QWidget *owner) {
            return QFileDialog::getOpenFileName(owner, QStringLiteral("Choose project icon"), QString(),
                                                QStringLiteral("Images (*.png *.jpg *.jpeg *.webp *.gif *.bmp *.ico)"));
        });
    };
    return picker;
}

// The title may still test project, because the base class is initialised before m_project takes
// the value over. After that the parameter is moved from, and the body uses m_project alone, where
// no value means a new project.
ProjectEditor::ProjectEditor(std::optional<Project> project, QList<Tag> categories, QWidget *parent)
    : EditorFrame(parent, project ? QStringLiteral("Edit project") : QStringLiteral("New project"), kBoxWidth + 44),
      m_project(std::move(project)), m_categories(std::move(categories))
{
    setObjectName(QStringLiteral("projectEditor"));
    const Project start = m_project.value_or(Project());
    m_iconPath = start.iconPath;
    // A new project starts as an "app" in development without a run button, stated here rather
    // than left to the defaults of Project.
    m_categoryValue = m_project ? start.category : QStringLiteral("app");
    m_statusValue = m_project ? start.status : ProjectStatus::dev;
    m_runTypeValue = m_project ? start.runType : RunType::none;

    QVBoxLayout *body = content();

    // 1. icon, category and status
    {
        auto *row = new QWidget;
        auto *flow = new FlowLayout(12, 8, false, row);
        auto *preview = new IconPreview;
        preview->setObjectName(QStringLiteral("iconPreview"));
        m_preview = preview;
        m_iconButton = kit::button(QString(), ButtonKind::outlined);
        m_iconButton->setObjectName(QStringLiteral("iconButton"));
        m_iconButton->setIcon(glyphIconOf(pglyph::addPhoto, Vexo::purpleHi));
        // The coroutine's task goes to runLogged because a click handler cannot await it.
        connect(m_iconButton, &QPushButton::clicked, this, [this] { runLogged(chooseIcon()); });

        QList<Choice> categories;
        for (const Tag &t : m_categories)
            categories.append({t.label, t.value, glyphIconOf(categoryCode(t.value), argbColor(quint32(t.colorValue)))});
        // The enum travels as an int in the item data, and is cast back when an item is picked.
        QList<Choice> statuses;
        for (ProjectStatus s : {ProjectStatus::live, ProjectStatus::review, ProjectStatus::dev, ProjectStatus::paused})
            statuses.append({statusWord(s), int(s)});

        flow->addWidget(preview);
        flow->addWidget(m_iconButton);
        // The list shows the project's category when it has a tag, else the first tag; the
        // project keeps its own value until the user picks another.
        m_category = choiceRow(flow, QString(), categories, m_categoryValue, LabelAt::beside);
        m_category->setObjectName(QStringLiteral("categoryBox"));
        // The activated signal comes from a user's choice only, not from filling the list or
        // setting its index. Take a project whose category has no tag: the list shows the first
        // tag, yet m_categoryValue keeps the stored category and save() writes it back unchanged.
        connect(m_category, &QComboBox::activated, this,
                [this](int i) { m_categoryValue = m_category->itemData(i).toString(); });

        m_status = choiceRow(flow, QString(), statuses, int(m_statusValue), LabelAt::beside);
        m_status->setObjectName(QStringLiteral("statusBox"));
        for (int i = 0; i < m_status->count(); ++i)
            m_status->setItemData(i, statusColor(ProjectStatus(m_status->itemData(i).toInt())), Qt::ForegroundRole);
        connect(m_status, &QComboBox::activated, this, [this](int i) {
            m_statusValue = ProjectStatus(m_status->itemData(i).toInt());
            // A new style sheet replaces the whole previous one, so the background has to be
            // repeated along with the new text colour.
            m_status->setStyleSheet(QStringLiteral("QComboBox { background: %1; color: %2; font-weight: 600; }")
                                        .arg(cssColor(Vexo::panel2), cssColor(statusColor(m_statusValue))));
        });
        body->addWidget(row);
    }

    // 2. the text fields
    for (const FieldRow &row : kFields)
        m_fields.insert(int(row.field), textRow(body, QString::fromUtf8(row.label),
                                                m_project ? *recordField(*m_project, row.field) : QString(),
                                                row.hint ? QString::fromUtf8(row.hint) : QString()));
    // Lookups by field use the enum's int as key, the same one the loop above inserted with.
    m_fields.value(int(Field::name))->setObjectName(QStringLiteral("projectName"));

    // 3. divider, 4. run row
    body->addWidget(vDivider());
    {
        auto *row = new QHBoxLayout;
        row->setSpacing(8);
        auto *icon = new QLabel;
        icon->setPixmap(glyphIconOf(pglyph::playCircleOutline, Vexo::purpleHi).pixmap(20, 20));
        row->addWidget(icon);
        auto *title = vLabel(QStringLiteral("Run / simulate button"), TextRole::body);
        title->setFont(vFont(13.5, QFont::DemiBold));
        row->addWidget(title);
        row->addStretch(1);
        QList<Choice> runTypes;
        for (const RunSpec &r : kRunTypes)
            runTypes.append({QString::fromUtf8(r.item), int(r.type)});
        m_runType = choiceRow(row, QString(), runTypes, int(m_runTypeValue), LabelAt::beside);
        m_runType->setObjectName(QStringLiteral("runTypeBox"));
        connect(m_runType, &QComboBox::activated, this,
                [this](int i) { setRunType(RunType(m_runType->itemData(i).toInt())); });
        body->addLayout(row);
    }
    // 5. run target, kept (and saved) while hidden
    {
        m_runBox = new QWidget;
        m_runBox->setObjectName(QStringLiteral("runTargetBox"));
        auto *box = new QVBoxLayout(m_runBox);
        box->setContentsMargins(0, 0, 0, 0);
        box->setSpacing(3);
        m_runTargetLabel = fieldLabel(QString());
        m_runTarget = new QLineEdit(m_project ? m_project->runTarget : QString());
        m_runTarget->setObjectName(QStringLiteral("runTarget"));
        m_runHelp = vLabel(QString(), TextRole::faint);
        m_runHelp->setFont(vFont(11.5));
        m_runHelp->setWordWrap(true);
        box->addWidget(m_runTargetLabel);
        box->addWidget(m_runTarget);
        box->addWidget(m_runHelp);
        body->addWidget(m_runBox);
    }
    // Deleting is offered for a loaded project only; a new one has nothing to remove.
    if (m_project)
        connect(addDeleteAction(), &QPushButton::clicked, this, [this] { runLogged(remove()); });
    addCancelAction();
    connect(addPrimaryAction(m_project ? QStringLiteral("Save") : QStringLiteral("Add")), &QPushButton::clicked, this,
            [this] { runLogged(save()); });
    fitContent(kBoxHeight);

    // Style sheets hold colours as plain text, so they are composed inside the callback from the
    // current palette. Reading m_statusValue there as well keeps the colour of a status picked
    // since the dialog opened.
    onTheme(this, [this] {
        const QString css = QStringLiteral("QComboBox { background: %1; }").arg(cssColor(Vexo::panel2));
        m_category->setStyleSheet(css);
        m_status->setStyleSheet(
            css +
            QStringLiteral(" QComboBox { color: %1; font-weight: 600; }").arg(cssColor(statusColor(m_statusValue))));
        m_runType->setStyleSheet(css);
    });
    // Both refreshes need the widgets above and the member values to be set already.
    refreshIcon();
    refreshRunTarget();
    m_fields.value(int(Field::name))->setFocus();
}

void ProjectEditor::refreshIcon()
{
    static_cast<IconPreview *>(m_preview)->setPath(m_iconPath);
    m_iconButton->setText(m_iconPath.isEmpty() ? QStringLiteral("Choose icon") : QStringLiteral("Change icon"));
}

// Serves the list's own signal as well as direct calls. In the first case the index already
// matches; in the second the list is moved to the type, which does not emit activated and so
// cannot call back into here.
void ProjectEditor::setRunType(RunType t)
{
    m_runTypeValue = t;
    const int at = m_runType->findData(int(t));
    if (at != m_runType->currentIndex())
        m_runType->setCurrentIndex(at);
    refreshRunTarget();
}

void ProjectEditor::refreshRunTarget()
{
    // Copies the texts of the matching table row. The line edit's content is left alone, so a
    // target typed for one run type is still there after switching to another or to Off and back.
    for (const RunSpec &r : kRunTypes)
        if (r.type == m_runTypeValue) {
            m_runTargetLabel->setText(QString::fromUtf8(r.label));
            m_runTarget->setPlaceholderText(QString::fromUtf8(r.hint));
            m_runTarget->setAccessibleName(QString::fromUtf8(r.label));
            m_runHelp->setText(QString::fromUtf8(r.help));
        }
    m_runBox->setVisible(m_runTypeValue != RunType::none);
}

// Changes only m_iconPath and the preview; the project record gets the new path on save.
QCoro::Task<> ProjectEditor::chooseIcon()
{
    // The dialog can be destroyed while the picker is open or the import is running. The guard
    // lives in the coroutine and turns null then, so it is checked after both waits before any
    // member is touched.
    QPointer<ProjectEditor> self(this);
    const QString picked = imagePicker()(this);
    if (!self || picked.isEmpty())
        co_return;
    auto importing = importProjectIcon(picked);
    const QString copy = co_await std::move(importing);
    // An empty result leaves the previous icon in place.
    if (!self || copy.isEmpty())
        co_return;
    m_iconPath = copy;
    refreshIcon();
}

// Collects the form into a record and commits it. It returns without a message when the name is
// empty, which includes one of spaces only since the text is trimmed first, or when the frame is
// busy.
QCoro::Task<> ProjectEditor::save()
{
    const QString name = m_fields.value(int(Field::name))->text().trimmed();
    if (name.isEmpty() || isBusy())
        co_return;
    // Starting from the loaded record keeps the values that have no control here, such as its id,
    // accent colour and sort order.
    Project p = m_project.value_or(Project());
    if (!m_project) {
        // Record values of a new project before the dialog's own.
        p = Project();
        p.status = ProjectStatus::dev;
        p.category = QStringLiteral("app");
        // Accent and sort order have no control in this dialog, so a new project is saved with
        // these two values, while status, category and run type are set again below from the
        // user's choices.
        p.colorValue = kDefaultAccent;
        p.sortOrder = 0;
        p.runType = RunType::none;
    }
    // Every text field is written, also an emptied one, so clearing a link removes it from the
    // record.
    for (const FieldRow &row : kFields)
        *recordField(p, row.field) = m_fields.value(int(row.field))->text().trimmed();
    p.runTarget = m_runTarget->text().trimmed();
    p.iconPath = m_iconPath;
    p.status = m_statusValue;
    p.category = m_categoryValue;
    p.runType = m_runTypeValue;
    // The operation gets copies of the edited record and of the one loaded at opening, and does
    // not reach into the dialog. The later callback does use the dialog: it puts the returned id
    // into its own copy, hence mutable, so m_saved has an id for a new project too.
    auto saving = commitSave([p, loaded = m_project] { return ops::saveProject(AppDb::instance(), p, loaded); },
                             QStringLiteral("Could not save the project"),
                             [this, p](qint64 id) mutable {
                                 p.id = id;
                                 m_saved = p;
                             });
    co_await std::move(saving);
}

// Does nothing without an id, as there is then no stored row to name.
QCoro::Task<> ProjectEditor::remove()
{
    if (!m_project || !m_project->id)
        co_return;
    // Shared between the two callbacks: the first hands it to keepRemoved along with the delete
    // operation, the second copies its content into m_removed, from where it reaches the caller
    // through the outcome.
    auto removed = std::make_shared<RemovedRows>();
    auto removing = commit(
        [id = *m_project->id, removed] { return keepRemoved(ops::deleteProject(AppDb::instance(), id), removed); },
        QStringLiteral("Could not delete the project"),
        [this, removed] {
            m_deleted = true;
            m_removed = *removed;
        });
    co_await std::move(removing);
}

// Completes when the dialog has closed, whether by saving, deleting or cancelling. The caller
// tells these apart by the returned outcome.
QCoro::Task<EditorOutcome> editProject(QWidget *parent, std::optional<Project> project, QList<Tag> categories)
{
    auto *dlg = new ProjectEditor(std::move(project), std::move(categories), parent);
    QPointer<ProjectEditor> guard(dlg);
    // Lives in the coroutine frame, which stays in place while the dialog is open, so the handler
    // below may fill it by reference.
    EditorOutcome out;
    // The outcome is read when the dialog finishes, before runModal deletes it.
    QObject::connect(dlg, &QDialog::finished, dlg, [dlg, &out] {
        out.saved = dlg->saved();
        out.deleted = dlg->deleted();
        out.removed = dlg->removed();
    });
    auto modal = runModal(dlg);
    co_await std::move(modal);
    co_return out;
}

} // namespace vexo
