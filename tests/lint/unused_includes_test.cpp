// A file under src includes a header of the project only when it uses something the header
// declares: an include that nothing uses costs every change to that header a rebuild of the file
// and hides which parts really depend on each other. A header is used when the file names one
// of its types, enumerators, aliases, macros, functions or members (a member reached only
// through an object of a type declared elsewhere counts too, so the check never asks to remove
// an include the file needs). A file's own header, a header that declares operators or template
// specialisations (used without naming them) and an include marked `IWYU pragma: keep` are not
// checked.
//
// A file includes a class header of Qt (`<QLabel>`) only when it names something the header
// declares (its classes, aliases, macros, q-functions) or calls a member the header declares that
// QObject and QWidget do not (a label reached through a pointer typed elsewhere); what a source
// file's own header names counts as named by the source. The precompiled header is a list of
// includes and is not checked. A file that calls a function of the project handing out the class
// by pointer (`QPushButton *button(…)`), or a function of Qt's own that does
// (`verticalScrollBar()`), uses the header too: it adds what it gets to a layout or calls it.
#include <QDirIterator>
#include <QFile>
#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <gtest/gtest.h>
#include <optional>

namespace {

QString readText(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

// `src` without comments; each string or character literal becomes "".
QString codeOnly(const QString &src)
{
    QString out;
    out.reserve(src.size());
    const qsizetype n = src.size();
    qsizetype i = 0;
    while (i < n) {
        const QChar c = src[i];
        const bool wordBefore = i > 0 && (src[i - 1].isLetterOrNumber() || src[i - 1] == u'_');
        if (c == u'/' && i + 1 < n && src[i + 1] == u'/') {
            while (i < n && src[i] != u'\n')
                ++i;
        } else if (c == u'/' && i + 1 < n && src[i + 1] == u'*') {
            const qsizetype end = src.indexOf(QStringLiteral("*/"), i + 2);
            i = end < 0 ? n : end + 2;
        } else if (c == u'R' && i + 1 < n && src[i + 1] == u'"' && !wordBefore) {
            const qsizetype open = src.indexOf(u'(', i + 2);
            const QString close = u')' + src.mid(i + 2, open - i - 2) + u'"';
            const qsizetype end = src.indexOf(close, open);
            out += QStringLiteral("\"\"");
            i = end < 0 ? n : end + close.size();
        } else if (c == u'"' || (c == u'\'' && !(wordBefore && i + 1 < n && src[i + 1].isDigit()))) {
            qsizetype j = i + 1;
            while (j < n && src[j] != c && src[j] != u'\n')
                j += src[j] == u'\\' ? 2 : 1;
            out += QStringLiteral("\"\"");
            i = j + 1;
        } else {
            out += c;
            ++i;
        }
    }
    return out;
}

// The index of the bracket that closes the one at `at`, or the last index.
qsizetype closing(const QString &t, qsizetype at, QChar open, QChar close)
{
    int depth = 0;
    for (qsizetype j = at; j < t.size(); ++j) {
        if (t[j] == open)
            ++depth;
        else if (t[j] == close && --depth == 0)
            return j;
    }
    return t.size() - 1;
}

const QSet<QString> &keywords()
{
    static const QSet<QString> words = [] {
        QSet<QString> s;
        const QString list = QStringLiteral(
            "alignas alignof and asm auto bool break case catch char char16_t char32_t char8_t class co_await "
            "co_return co_yield concept const consteval constexpr constinit const_cast continue decltype default "
            "delete do double dynamic_cast else enum explicit export extern false float for friend goto if inline "
            "int long mutable namespace new noexcept not nullptr operator or private protected public register "
            "reinterpret_cast requires return short signed sizeof static static_assert static_cast struct switch "
            "template this thread_local throw true try typedef typeid typename union unsigned using virtual void "
            "volatile wchar_t while override final std signals slots Q_OBJECT Q_SIGNALS Q_SLOTS emit Q_EMIT "
            "Q_INVOKABLE Q_PROPERTY Q_GADGET Q_ENUM");
        for (const QString &w : list.split(u' '))
            s.insert(w);
        return s;
    }();
    return words;
}

struct Declared {
    QSet<QString> names;
    bool unchecked = false; // operators or specialisations: used without being named
};

QRegularExpression rx(const char *pattern)
{
    return QRegularExpression(QString::fromLatin1(pattern), QRegularExpression::MultilineOption);
}

void addAll(QSet<QString> &names, const QString &t, const QRegularExpression &re)
{
    for (auto m = re.globalMatch(t); m.hasNext();)
        names.insert(m.next().captured(1));
}

Declared declaredBy(const QString &header)
{
    Declared d;
    QString t = codeOnly(header);
    addAll(d.names, t, rx(R"(^\s*#\s*define\s+(\w+))"));
    t.remove(rx(R"(^\s*#.*$)"));
    d.unchecked = t.contains(rx(R"(\boperator\b|\bqHash\b|\bQ_DECLARE_\w+|template\s*<\s*>)"));
    // Forward declarations and namespaces declare nothing a file could use from this header.
    t.remove(rx(R"(\b(?:class|struct|union)\s+(?:\[\[[^\]]*\]\]\s*)?[A-Za-z_]\w*\s*;)"));
    t.remove(rx(R"(\bnamespace\s+[A-Za-z_]\w*\s*=\s*[\w:]+\s*;)"));
    t.replace(rx(R"re(\b(?:inline\s+)?namespace\b[\s\w:]*\{|\bextern\s*""\s*\{)re"), QStringLiteral(";"));
    addAll(
        d.names, t,
        rx(R"(\b(?:class|struct|union|enum(?:\s+class|\s+struct)?|concept)\s+(?:\[\[[^\]]*\]\]\s*)?([A-Za-z_]\w*))"));
    for (auto m = rx(R"(\benum\b[^;{]*\{)").globalMatch(t); m.hasNext();) {
        const auto hit = m.next();
        const qsizetype end = closing(t, hit.capturedEnd() - 1, u'{', u'}');
        for (const QString &item : t.mid(hit.capturedEnd(), end - hit.capturedEnd()).split(u',')) {
            const auto name = rx(R"(^\s*([A-Za-z_]\w*))").match(item);
            if (name.hasMatch())
                d.names.insert(name.captured(1));
        }
    }
    addAll(d.names, t, rx(R"(\busing\s+([A-Za-z_]\w*)\s*=)"));
    addAll(d.names, t, rx(R"(\btypedef\b[^;]*?\b([A-Za-z_]\w*)\s*(?:\[[^\]]*\])?\s*;)"));
    t.remove(rx(R"(\btemplate\s*<[^<>]*(?:<[^<>]*>[^<>]*)*>)"));

    // Bodies of functions and braced initialisers hold uses, not declarations.
    static const QRegularExpression bodyAfter = rx(
        R"((\)|\bconst|\boverride|\bnoexcept|\bfinal|\bmutable|->\s*[\w:<>, *&]+)\s*$|\)\s*:\s*[^;{}]*$|[=\w\]>]\s*$)");
    static const QRegularExpression typeHead = rx(R"(\b(class|struct|union|enum)\b[^;{}()]*$)");
    QString kept;
    for (qsizetype i = 0; i < t.size(); ++i) {
        if (t[i] == u'{') {
            const QString before = kept.right(400);
            if (before.contains(bodyAfter) && !before.right(300).contains(typeHead)) {
                i = closing(t, i, u'{', u'}');
                kept += u';';
                continue;
            }
        }
        kept += t[i];
    }
    // A name before a parameter list is a function (unless it follows `=`, `(` or `,`: a call).
    static const QRegularExpression callee = rx(R"(([^\s:\w])?\s*((?:[A-Za-z_]\w*\s*::\s*)*)([A-Za-z_]\w*)\s*$)");
    t.clear();
    for (qsizetype i = 0; i < kept.size(); ++i) {
        if (kept[i] == u'(') {
            const auto m = callee.match(t.right(120));
            const QString lead = m.captured(1);
            if (m.hasMatch() && (lead.isEmpty() || !QStringLiteral("=(,").contains(lead)))
                d.names.insert(m.captured(3));
            i = closing(kept, i, u'(', u')');
            t += QStringLiteral("()");
            continue;
        }
        t += kept[i];
    }
    t.remove(rx(R"(=[^;{},]*(?=[;,]))"));
    addAll(d.names, t, rx(R"(([A-Za-z_]\w*)\s*(?=[;\[,{]|\(\)))"));
    d.names -= keywords();
    return d;
}

QSet<QString> identifiers(const QString &code)
{
    QSet<QString> out;
    static const QRegularExpression word(QStringLiteral(R"(\b[A-Za-z_]\w*\b)"));
    for (auto m = word.globalMatch(code); m.hasNext();)
        out.insert(m.next().captured());
    return out;
}

TEST(UnusedIncludes, EveryProjectHeaderIncludedIsUsed)
{
    const QDir src(QStringLiteral(VEXO_SOURCE_DIR));
    QHash<QString, QString> files; // path under src → text
    QDirIterator it(src.path(), {QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        files.insert(src.relativeFilePath(path), readText(path));
    }
    ASSERT_GT(files.size(), 100) << "sources not found";

    static const QRegularExpression include = rx(R"re(^[ \t]*#\s*include\s*"([^"]+)"(.*)$)re");
    QHash<QString, Declared> declared;
    QStringList hits;
    for (auto f = files.cbegin(); f != files.cend(); ++f) {
        const QString &path = f.key();
        const QString own = path.endsWith(QLatin1String(".cpp")) ? path.chopped(4) + QStringLiteral(".h") : QString();
        QString body = f.value();
        body.remove(rx(R"(^\s*#\s*include.*$)"));
        const QSet<QString> used = identifiers(codeOnly(body));
        for (auto m = include.globalMatch(f.value()); m.hasNext();) {
            const auto hit = m.next();
            const QString header = hit.captured(1);
            if (header == own || !files.contains(header) ||
                hit.captured(2).contains(QLatin1String("IWYU pragma: keep")))
                continue;
            if (!declared.contains(header))
                declared.insert(header, declaredBy(files.value(header)));
            const Declared &d = declared[header];
            if (d.unchecked || d.names.isEmpty() || d.names.intersects(used))
                continue;
            hits << QStringLiteral("src/%1:%2: %3")
                        .arg(path)
                        .arg(f.value().left(hit.capturedStart()).count(u'\n') + 1)
                        .arg(header);
        }
    }
    hits.sort();
    EXPECT_TRUE(hits.isEmpty()) << "includes nothing in the file uses:\n" << hits.join(u'\n').toStdString();
}

// What a Qt class header declares, read from the header its forwarding file names.
struct QtHeader {
    QSet<QString> names;   // classes, aliases, macros and q-functions
    QSet<QString> members; // every name before a parameter list
};

std::optional<QtHeader> readQtHeader(const QDir &qtRoot, const QString &name)
{
    for (const QString &module : qtRoot.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        const QString forward = readText(qtRoot.filePath(module + u'/' + name));
        if (forward.isEmpty())
            continue;
        const auto includes = rx(R"re(#\s*include\s*"([^"]+)")re").globalMatch(forward);
        QStringList real;
        for (auto m = includes; m.hasNext();)
            real << m.next().captured(1);
        if (real.size() != 1)
            return std::nullopt;
        const QString h = codeOnly(readText(qtRoot.filePath(module + u'/' + real.first())));
        if (h.isEmpty())
            return std::nullopt;
        QtHeader d;
        d.names.insert(name);
        addAll(d.names, h, rx(R"(^\s*#\s*define\s+(\w+))"));
        // `class Q_WIDGETS_EXPORT QLabel : public QFrame`: the name after any upper-case macros.
        addAll(
            d.names, h,
            rx(R"(\b(?:class|struct|union)\s+(?:[A-Z][A-Z0-9_]+(?:\([^)]*\))?\s+)*([A-Za-z_]\w*)\s*(?:final\s*)?(?::[^:]|\{))"));
        addAll(d.names, h, rx(R"(\busing\s+([A-Za-z_]\w*)\s*=)"));
        addAll(d.names, h, rx(R"(\btypedef\b[^;]*?\b([A-Za-z_]\w*)\s*;)"));
        addAll(d.names, h, rx(R"(\b(q[A-Za-z_]\w*)\s*\()"));
        addAll(d.members, h, rx(R"(\b([A-Za-z_]\w*)\s*\()"));
        return d;
    }
    return std::nullopt;
}

TEST(UnusedIncludes, EveryQtClassHeaderIncludedIsUsed)
{
    QDir qtRoot(QStringLiteral(VEXO_QTWIDGETS_DIR));
    ASSERT_TRUE(qtRoot.cdUp());
    const QDir src(QStringLiteral(VEXO_SOURCE_DIR));
    QHash<QString, std::optional<QtHeader>> headers;
    auto header = [&](const QString &name) -> const std::optional<QtHeader> & {
        if (!headers.contains(name))
            headers.insert(name, readQtHeader(qtRoot, name));
        return headers[name];
    };
    ASSERT_TRUE(header(QStringLiteral("QLabel")).has_value()) << "Qt's headers not found";
    ASSERT_TRUE(header(QStringLiteral("QLabel"))->names.contains(QStringLiteral("QLabel")));
    QSet<QString> baseMembers = header(QStringLiteral("QObject"))->members;
    baseMembers += header(QStringLiteral("QWidget"))->members;

    // Functions of the project that hand out a Qt class by pointer (`QPushButton *button(…)`): a
    // file that calls one and adds what it gets to a layout needs the class's header.
    QHash<QString, QSet<QString>> handsOut;
    static const QRegularExpression returns = rx(
        R"(^\s*(?:static\s+|inline\s+|virtual\s+|explicit\s+|Q_INVOKABLE\s+)*(?:const\s+)?(Q[A-Z]\w*)\s*\*\s*(?:\w+::)*([A-Za-z_]\w*)\s*\()");
    // Qt's own do too (`QScrollBar *verticalScrollBar()`).
    for (const QString &module : {QStringLiteral("QtCore"), QStringLiteral("QtGui"), QStringLiteral("QtWidgets")}) {
        for (QDirIterator qt(qtRoot.filePath(module), {QStringLiteral("*.h")}, QDir::Files); qt.hasNext();) {
            for (auto m = returns.globalMatch(codeOnly(readText(qt.next()))); m.hasNext();) {
                const auto hit = m.next();
                handsOut[hit.captured(2)].insert(hit.captured(1));
            }
        }
    }
    QHash<QString, QString> texts; // path under src → text
    for (QDirIterator all(src.path(), {QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files,
                          QDirIterator::Subdirectories);
         all.hasNext();) {
        const QString path = all.next();
        const QString text = readText(path);
        texts.insert(src.relativeFilePath(path), text);
        for (auto m = returns.globalMatch(codeOnly(text)); m.hasNext();) {
            const auto hit = m.next();
            handsOut[hit.captured(2)].insert(hit.captured(1));
        }
    }
    static const QRegularExpression include = rx(R"(^[ \t]*#\s*include\s*<(Q[A-Z]\w*)>(.*)$)");
    static const QRegularExpression call = rx(R"((?:->|\.)\s*([A-Za-z_]\w*)\s*\()");
    QStringList hits;
    int checked = 0;
    for (auto f = texts.cbegin(); f != texts.cend(); ++f) {
        const QString &path = f.key();
        if (path == QLatin1String("core/pch.h"))
            continue;
        const QString &text = f.value();
        QString body = text;
        body.remove(rx(R"(^\s*#\s*include.*$)"));
        const QString code = codeOnly(body);
        QSet<QString> used = identifiers(code);
        // Members a source file's own header declares with a class it only names there (a
        // `QScrollArea *` member) are used through the class's full header in the source.
        if (path.endsWith(QLatin1String(".cpp"))) {
            QString own = readText(src.filePath(path.chopped(4) + QStringLiteral(".h")));
            own.remove(rx(R"(^\s*#\s*include.*$)"));
            used += identifiers(codeOnly(own));
        }
        QSet<QString> called;
        addAll(called, code, call);
        QSet<QString> got; // the Qt classes the functions it calls hand out
        for (const QString &name : used)
            got += handsOut.value(name);
        for (auto m = include.globalMatch(text); m.hasNext();) {
            const auto hit = m.next();
            const std::optional<QtHeader> &d = header(hit.captured(1));
            if (!d || hit.captured(2).contains(QLatin1String("IWYU pragma: keep")))
                continue;
            ++checked;
            if (d->names.intersects(used) || got.contains(hit.captured(1)))
                continue;
            QSet<QString> own = d->members;
            if (hit.captured(1) != QLatin1String("QObject") && hit.captured(1) != QLatin1String("QWidget"))
                own -= baseMembers;
            if ((own - d->names).intersects(called))
                continue;
            hits << QStringLiteral("src/%1:%2: <%3>")
                        .arg(path)
                        .arg(text.left(hit.capturedStart()).count(u'\n') + 1)
                        .arg(hit.captured(1));
        }
    }
    ASSERT_GT(checked, 100) << "no Qt includes found";
    hits.sort();
    EXPECT_TRUE(hits.isEmpty()) << "Qt headers nothing in the file uses:\n" << hits.join(u'\n').toStdString();
}

} // namespace
