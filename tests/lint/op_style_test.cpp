// Every op is found and written the same way: a coroutine in vexo::ops that takes the store
// first (AppDb &db) and hands its SQL to AppDb::run. A function that takes a connection (Sql &)
// is a statement for a job already on one and lives in vexo::ops::detail. The op files open no
// other namespace, and their sources define each op by its qualified name inside namespace vexo.
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <gtest/gtest.h>

namespace {

const QString kOps = QStringLiteral("core/ops");

// The text with comments, string and character literals blanked (line breaks kept, so that
// offsets still give lines).
QString codeOnly(const QString &src)
{
    QString out = src;
    const qsizetype n = src.size();
    qsizetype i = 0;
    const auto blank = [&](qsizetype from, qsizetype to) {
        for (qsizetype k = from; k < to && k < n; ++k)
            if (out[k] != u'\n')
                out[k] = u' ';
    };
    bool lineStart = true;
    while (i < n) {
        const bool atLineStart = lineStart;
        lineStart = src[i] == u'\n' || (lineStart && (src[i] == u' ' || src[i] == u'\t'));
        if (atLineStart && src[i] == u'#') {
            // A directive, with its continued lines.
            qsizetype end = i;
            while (end < n && (src[end] != u'\n' || (end > 0 && src[end - 1] == u'\\')))
                ++end;
            blank(i, end);
            i = end;
        } else if (src[i] == u'/' && i + 1 < n && src[i + 1] == u'/') {
            const qsizetype end = src.indexOf(u'\n', i);
            blank(i, end < 0 ? n : end);
            i = end < 0 ? n : end;
        } else if (src[i] == u'/' && i + 1 < n && src[i + 1] == u'*') {
            const qsizetype end = src.indexOf(QStringLiteral("*/"), i + 2);
            blank(i, end < 0 ? n : end + 2);
            i = end < 0 ? n : end + 2;
        } else if (src[i] == u'R' && i + 1 < n && src[i + 1] == u'"') {
            const qsizetype open = src.indexOf(u'(', i + 2);
            const QString close = u')' + src.mid(i + 2, open - i - 2) + u'"';
            const qsizetype end = src.indexOf(close, open);
            blank(i, end < 0 ? n : end + close.size());
            i = end < 0 ? n : end + close.size();
        } else if (src[i] == u'"' || src[i] == u'\'') {
            qsizetype j = i + 1;
            while (j < n && src[j] != src[i] && src[j] != u'\n')
                j += src[j] == u'\\' ? 2 : 1;
            blank(i, j + 1);
            i = j + 1;
        } else {
            ++i;
        }
    }
    return out;
}

// The code at namespace level: what stands inside any other braces (bodies, classes, default
// arguments) is blanked, and `scope` gives the namespace path at each offset ("(anonymous)" for
// an unnamed one). `opened` receives the path and line of every namespace the file opens.
struct Levels {
    QString text;
    QStringList scope;
    QList<std::pair<QString, int>> opened;
};

Levels levels(const QString &code)
{
    static const QRegularExpression ns(QStringLiteral(R"(\Gnamespace(\s+[\w:]+)?\s*\{)"));
    Levels out{code, {}, {}};
    out.scope.resize(code.size());
    QStringList stack; // a namespace's path, or "" for any other brace
    const auto path = [&] {
        QStringList parts;
        for (const QString &s : stack)
            parts << s;
        return parts.join(QStringLiteral("::"));
    };
    const auto inBlock = [&] { return stack.contains(QString()); };
    for (qsizetype i = 0; i < code.size(); ++i) {
        const QChar c = code[i];
        if (c == u'n') {
            const auto m = ns.match(code, i);
            if (m.hasMatch() && !inBlock() && (i == 0 || !code[i - 1].isLetterOrNumber())) {
                const QString name = m.captured(1).trimmed();
                stack << (name.isEmpty() ? QStringLiteral("(anonymous)") : name);
                out.opened.append({path(), int(code.left(i).count(QLatin1Char('\n'))) + 1});
                i = m.capturedEnd() - 1;
                continue;
            }
        }
        if (c == u'{') {
            if (inBlock())
                out.text[i] = u' ';
            stack << QString();
        } else if (c == u'}') {
            if (!stack.isEmpty())
                stack.removeLast();
            if (inBlock())
                out.text[i] = u' ';
        } else if (inBlock() && c != u'\n') {
            out.text[i] = u' ';
        }
        out.scope[i] = inBlock() ? QString() : path();
    }
    return out;
}

struct Function {
    QString name;  // as written: "ops::saveTodo", "saveTodo"
    QString first; // the first parameter, simplified
    bool coroutine = false;
    QString scope;
    int line = 0;
};

// The functions declared or defined at namespace level: a name followed by a parameter list
// whose return type is written before it.
QList<Function> functions(const Levels &l)
{
    static const QRegularExpression fn(
        QStringLiteral(R"(([\w:<>,*&\s]+?)\b((?:\w+::)*~?\w+)\s*\(([^()]*(?:\([^()]*\)[^()]*)*)\))"));
    static const QRegularExpression notReturnType(QStringLiteral(R"(^\s*(return|using|typedef|friend)\b)"));
    QList<Function> out;
    // One statement at a time: split at ';', '{' and '}' of the namespace level.
    qsizetype start = 0;
    for (qsizetype i = 0; i <= l.text.size(); ++i) {
        if (i < l.text.size() && l.text[i] != u';' && l.text[i] != u'{' && l.text[i] != u'}')
            continue;
        const QString stmt = l.text.mid(start, i - start);
        const qsizetype at = start;
        start = i + 1;
        const auto m = fn.match(stmt);
        if (!m.hasMatch() || stmt.trimmed().startsWith(QLatin1String("namespace")))
            continue;
        const QString ret = m.captured(1).simplified();
        if (ret.isEmpty() || notReturnType.match(ret).hasMatch() || ret.endsWith(QLatin1Char('=')))
            continue;
        Function f;
        f.name = m.captured(2);
        f.first = m.captured(3).section(QLatin1Char(','), 0, 0).simplified();
        f.coroutine = ret.contains(QLatin1String("QCoro::Task<"));
        const qsizetype pos = at + m.capturedStart(2);
        f.scope = l.scope.value(pos);
        f.line = int(l.text.left(pos).count(QLatin1Char('\n'))) + 1;
        out << f;
    }
    return out;
}

bool takesStore(const Function &f)
{
    static const QRegularExpression store(QStringLiteral(R"(^AppDb\s*&\s*db$)"));
    return store.match(f.first).hasMatch();
}

bool takesConnection(const Function &f) { return f.first.startsWith(QLatin1String("Sql &")); }

QStringList files(const QString &pattern)
{
    const QDir dir(QDir(QStringLiteral(VEXO_SOURCE_DIR)).filePath(kOps));
    QStringList out;
    for (const QString &name : dir.entryList({pattern}, QDir::Files, QDir::Name))
        out << dir.filePath(name);
    return out;
}

Levels read(const QString &path)
{
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << path.toStdString();
    return levels(codeOnly(QString::fromUtf8(f.readAll())));
}

QString where(const QString &path, int line)
{
    return QStringLiteral("%1:%2").arg(QDir(QStringLiteral(VEXO_SOURCE_DIR)).relativeFilePath(path)).arg(line);
}

} // namespace

TEST(OpStyle, HeadersDeclareOpsInOpsAndStatementsInDetail)
{
    const QStringList allowed{QStringLiteral("vexo"), QStringLiteral("vexo::ops"), QStringLiteral("vexo::ops::detail")};
    QStringList faults;
    int ops = 0, statements = 0;
    const QStringList headers = files(QStringLiteral("*.h"));
    ASSERT_GT(headers.size(), 20);
    for (const QString &path : headers) {
        const Levels l = read(path);
        for (const auto &[ns, line] : l.opened)
            if (!allowed.contains(ns))
                faults << QStringLiteral("%1: namespace %2").arg(where(path, line), ns);
        for (const Function &f : functions(l)) {
            const QString at = where(path, f.line);
            if (f.coroutine) {
                ++ops;
                if (f.scope != QLatin1String("vexo::ops") || !takesStore(f))
                    faults << QStringLiteral("%1: %2 is a coroutine outside vexo::ops or not taking AppDb &db first")
                                  .arg(at, f.name);
            } else if (takesConnection(f)) {
                ++statements;
                if (f.scope != QLatin1String("vexo::ops::detail"))
                    faults << QStringLiteral("%1: %2 takes a connection outside vexo::ops::detail").arg(at, f.name);
            } else if (f.scope == QLatin1String("vexo::ops") && takesStore(f)) {
                faults << QStringLiteral("%1: %2 takes the store but is no coroutine").arg(at, f.name);
            }
        }
    }
    EXPECT_GT(ops, 150); // the scan saw the ops
    EXPECT_GT(statements, 20);
    EXPECT_TRUE(faults.isEmpty()) << faults.join(QLatin1Char('\n')).toStdString();
}

TEST(OpStyle, SourcesDefineOpsByTheirQualifiedNames)
{
    QStringList faults;
    const QStringList sources = files(QStringLiteral("*.cpp"));
    ASSERT_GT(sources.size(), 20);
    for (const QString &path : sources) {
        const Levels l = read(path);
        for (const auto &[ns, line] : l.opened)
            if (ns != QLatin1String("vexo") && ns != QLatin1String("vexo::(anonymous)"))
                faults << QStringLiteral("%1: namespace %2").arg(where(path, line), ns);
        for (const Function &f : functions(l)) {
            if (f.scope != QLatin1String("vexo"))
                continue; // file-local helpers
            const QString at = where(path, f.line);
            if (f.coroutine && (!f.name.startsWith(QLatin1String("ops::")) || !takesStore(f)))
                faults << QStringLiteral("%1: %2 is a coroutine not defined as ops::<name>(AppDb &db, ...)")
                              .arg(at, f.name);
            if (takesConnection(f) && !f.name.startsWith(QLatin1String("ops::detail::")))
                faults << QStringLiteral("%1: %2 takes a connection and is not defined as ops::detail::<name>")
                              .arg(at, f.name);
        }
    }
    EXPECT_TRUE(faults.isEmpty()) << faults.join(QLatin1Char('\n')).toStdString();
}
