#include "PreviewSource.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>

PreviewSource::Result PreviewSource::writePdf(const QString &fileName, const Progress &progress)
{
    Result r;
    const QFileInfo target(fileName);
    if (fileName.trimmed().isEmpty() || !QDir(target.absolutePath()).exists()) {
        r.message = QStringLiteral("PDF 파일을 저장할 수 없습니다.\r\r저장할 폴더가 없습니다: %1").arg(QDir::toNativeSeparators(fileName));
        return r;
    }
    QTemporaryDir work(target.absolutePath() + QStringLiteral("/.print-XXXXXX"));
    const QString tmp = work.filePath(QStringLiteral("pages.pdf"));
    bool stopped = false;
    const Progress watch = [&](int done, int total) {
        if (progress && !progress(done, total))
            stopped = true;
        return !stopped;
    };
    bool done = false;
    if (work.isValid()) {
        QPdfWriter pdf(tmp);
        pdf.setResolution(300);
        pdf.setTitle(docName());
        pdf.setCreator(QStringLiteral("Tamvo"));
        done = paintAll(&pdf, watch);
    }
    if (!done) {
        r.cancelled = stopped;
        if (!stopped)
            r.message = QStringLiteral("PDF 파일을 저장할 수 없습니다.\r\r%1").arg(QDir::toNativeSeparators(fileName));
        return r;
    }
    QFile::remove(fileName);
    if (!QFile::rename(tmp, fileName)) {
        r.message = QStringLiteral("PDF 파일을 저장할 수 없습니다.\r\r%1\r같은 이름의 파일이 사용 중인지 확인하세요.")
                        .arg(QDir::toNativeSeparators(fileName));
        return r;
    }
    r.ok = true;
    return r;
}

bool PreviewSource::paintEachPage(QPagedPaintDevice *device, QPainter &p, int pages,
                                  const std::function<void(int)> &paintPage, const Progress &progress)
{
    for (int page = 0; page < pages; ++page) {
        if (page > 0)
            device->newPage();
        paintPage(page);
        if (progress && !progress(page + 1, pages)) {
            p.end();
            return false;
        }
    }
    return p.end();
}
