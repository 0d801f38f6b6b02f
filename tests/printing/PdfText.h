#pragma once
// Printed pages read back: the words of a PDF with their boxes
// (pdftotext -bbox), its page count (pdfinfo) and the barcodes on a page
// rendered at 300 dpi (pdftoppm, zbarimg).
#include <QDir>
#include <QList>
#include <QProcess>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

namespace pdftest {

inline QString run(const QString &program, const QStringList &args, int *exitCode = nullptr)
{
    QProcess p;
    p.start(program, args);
    p.waitForFinished(120000);
    if (exitCode)
        *exitCode = p.exitCode();
    return QString::fromUtf8(p.readAllStandardOutput());
}

struct Word
{
    QString text;
    double xMin, yMin, xMax, yMax; // points from the page's top-left corner
    int page;
};

inline QList<Word> words(const QString &pdf)
{
    const QString html = run(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), pdf, QStringLiteral("-")});
    static const QRegularExpression re(QStringLiteral(
        R"x(<page |<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">([^<]*)</word>)x"));
    QList<Word> r;
    int page = 0;
    for (auto it = re.globalMatch(html); it.hasNext();) {
        const auto m = it.next();
        if (m.captured(0).startsWith(QStringLiteral("<page"))) {
            ++page;
            continue;
        }
        QString t = m.captured(5);
        t.replace(QStringLiteral("&amp;"), QStringLiteral("&")).replace(QStringLiteral("&lt;"), QStringLiteral("<"));
        r << Word{t, m.captured(1).toDouble(), m.captured(2).toDouble(), m.captured(3).toDouble(), m.captured(4).toDouble(), page};
    }
    return r;
}

inline QStringList texts(const QList<Word> &ws)
{
    QStringList r;
    for (const Word &w : ws)
        r << w.text;
    return r;
}

// The words on the line of the first word `first` (same top within 1 pt).
inline QList<Word> lineOf(const QList<Word> &ws, const QString &first, int occurrence = 0)
{
    for (const Word &w : ws)
        if (w.text == first && occurrence-- == 0) {
            QList<Word> line;
            for (const Word &o : ws)
                if (o.page == w.page && qAbs(o.yMin - w.yMin) < 1.0)
                    line << o;
            std::sort(line.begin(), line.end(), [](const Word &a, const Word &b) { return a.xMin < b.xMin; });
            return line;
        }
    return {};
}

inline int pageCount(const QString &pdf)
{
    const QString info = run(QStringLiteral("pdfinfo"), {pdf});
    static const QRegularExpression re(QStringLiteral(R"(Pages:\s+(\d+))"));
    const auto m = re.match(info);
    return m.hasMatch() ? m.captured(1).toInt() : -1;
}

inline double mm(double points)
{
    return points / 72.0 * 25.4;
}

} // namespace pdftest
