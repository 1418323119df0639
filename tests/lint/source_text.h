// Reading C++ source as the lints do: its string literals, and a file's text.
#pragma once

#include <QFile>
#include <QList>
#include <QString>

namespace vexo::lint {

struct Literal {
    QString text;
    qsizetype at; // offset of the opening quote
};

// The string literals of C++ source, comments and character literals skipped.
inline QList<Literal> stringLiterals(const QString &src)
{
    QList<Literal> out;
    const qsizetype n = src.size();
    qsizetype i = 0;
    // A quote between digits separates them (20'000).
    const auto separator = [&](qsizetype k) {
        return k > 0 && k + 1 < n && src[k - 1].isDigit() && src[k + 1].isLetterOrNumber();
    };
    while (i < n) {
        const QChar c = src[i];
        if (c == u'/' && i + 1 < n && src[i + 1] == u'/') {
            while (i < n && src[i] != u'\n')
                ++i;
        } else if (c == u'/' && i + 1 < n && src[i + 1] == u'*') {
            const qsizetype end = src.indexOf(QStringLiteral("*/"), i + 2);
            i = end < 0 ? n : end + 2;
        } else if (c == u'R' && i + 1 < n && src[i + 1] == u'"') {
            const qsizetype open = src.indexOf(u'(', i + 2);
            const QString close = u')' + src.mid(i + 2, open - i - 2) + u'"';
            const qsizetype end = src.indexOf(close, open);
            out.append({src.mid(open + 1, end - open - 1), i});
            i = end < 0 ? n : end + close.size();
        } else if (c == u'"' || (c == u'\'' && !separator(i))) {
            qsizetype j = i + 1;
            QString text;
            while (j < n && src[j] != c && src[j] != u'\n') {
                if (src[j] == u'\\' && j + 1 < n)
                    ++j;
                text += src[j++];
            }
            if (c == u'"')
                out.append({text, i});
            i = j + 1;
        } else {
            ++i;
        }
    }
    return out;
}

inline QString textOf(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

} // namespace vexo::lint
