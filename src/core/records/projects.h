// Projects and their builds. Templates and project files have no record type: they travel as
// row maps (see project_ops.h).
#pragma once

#include "core/clock.h"
#include "core/records/swatch.h"
#include "core/sqlite.h"

#include <QDateTime>
#include <QStringList>
#include <QVariantMap>
#include <optional>

namespace vexo {

enum class ProjectStatus { live, review, dev, paused };
QString projectStatusName(ProjectStatus s);
ProjectStatus parseProjectStatus(const QString &text); // exact name, else dev

enum class RunType { none, windowsExe, flutterMobile, webServer };
QString runTypeName(RunType t);
RunType parseRunType(const QString &text); // exact name, else none

inline constexpr quint32 kDefaultAccent = 0xFF9D4EDD;

struct Project {
    std::optional<qint64> id;
    QString name;
    QString tagline;
    ProjectStatus status = ProjectStatus::dev;
    QString category = QStringLiteral("app");
    QString platform;
    QString storeUrl;
    QString playUrl;
    QString appStoreUrl;
    QString repoUrl;
    QString websiteUrl;
    QString discordUrl;
    QString localPath;
    QString brandPath;
    QString iconPath;
    qint64 colorValue = kDefaultAccent;
    qint64 sortOrder = 0;
    RunType runType = RunType::none;
    QString runTarget;

    quint32 color() const { return quint32(colorValue); } // ARGB, high byte alpha
    // "Windows · Android/iOS" → Windows, Android, iOS.
    QStringList platformTags() const;

    QVariantMap toRow() const;
    static Project fromRow(const Row &row);
};

struct AppBuild {
    std::optional<qint64> id;
    qint64 projectId = 0;
    QString version;
    qint64 buildNumber = 0;
    QString platform;
    QString changelog;
    bool released = false;
    std::optional<QDateTime> releasedAt;
    QDateTime createdAt = Clock::current();

    QString label() const;       // "v1.4.0+12", "v1.4.0", "v?+3"
    QStringList entries() const; // the changelog's items

    QVariantMap toRow() const;
    static AppBuild fromRow(const Row &row);
};

// The marker run that a template line loses before it becomes a to-do title ("- [ ] ", "* [x] ").
QString templateLineTitle(const QString &line);
// The to-do titles a "todos" template body yields, in order.
QStringList templateTodoTitles(const QString &body);

} // namespace vexo
