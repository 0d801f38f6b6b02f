/*
 * Connects a list view to printing, file export and saved column layouts. PrintList and ExportList
 * first read every row through ReadRows behind a progress window; a cancel there yields no table.
 * Printing then splits the list into pages under a second progress window and shows the preview.
 * Export asks for a file name, picks the format, writes through GridExport and reports a cancel or
 * a failure. SaveColumnLayout and RestoreColumnLayout keep the header's state in the program's ini
 * file under the list's name.
 */
#include "GridOutput.h"
#include "FilePrompt.h"
#include "GridExport.h"
#include "GridPrint.h"
#include "OutputProgress.h"
#include "Prompt.h"
#include "TFrmPreview.h"
#include "common/AppPaths.h"
#include "common/Clock.h"
#include "common/IniFile.h"
#include "common/IniKeys.h"

#include <QDir>
#include <QFileDialog>
#include <QGridLayout>
#include <QLabel>
#include <QHeaderView>
#include <QTableView>

namespace GridOutput {

namespace {
// Every row of a long list is read behind a cancellable progress window.
std::optional<GridTable> ReadRows(QWidget *parent, QTableView *grid)
{
    OutputProgress progress(parent, QStringLiteral("자료를 읽는 중입니다..."));
    // An empty result means the reading was cancelled.
    return GridTable::fromView(grid, progress.reading());
}
// CSV holds no cell types: a spreadsheet reads a code like 00123 as the
// number 123. Said beside the CSV choice, with the format that keeps it.
void AddCsvNote(QFileDialog *dialog)
{
    auto *note = new QLabel(QStringLiteral("CSV 파일은 칸의 형식을 담지 못해 00123 같은 코드가 스프레드시트에서 123으로 "
                                           "바뀝니다. 코드를 글자 그대로 두려면 엑셀 파일(*.xlsx)로 저장하세요."),
                            dialog);
    note->setObjectName(QStringLiteral("lblCsvNote"));
    note->setWordWrap(true);
    note->setStyleSheet(QStringLiteral("QLabel { color: #8a5a00; }"));
    // The note is placed only when the dialog's layout is a grid layout; it then takes a new
    // bottom row across all columns.
    if (auto *grid = qobject_cast<QGridLayout *>(dialog->layout()))
        grid->addWidget(note, grid->rowCount(), 0, 1, grid->columnCount());
    auto follow = [note](const QString &filter) {
        note->setVisible(GridExport::formatOfFilter(filter) == GridExport::Format::Csv);
    };
    QObject::connect(dialog, &QFileDialog::filterSelected, note, follow);
    // Sets the note's starting visibility from the filter selected when the dialog opens.
    follow(dialog->selectedNameFilter());
}
} // namespace

void PrintList(QWidget *parent, QTableView *grid, const QString &title)
{
    const std::optional<GridTable> table = ReadRows(parent, grid);
    if (!table)
        return;
    GridPrint print(*table, title, Clock::today());
    {
        OutputProgress progress(parent, QStringLiteral("인쇄할 쪽을 나누는 중입니다..."));
        if (!print.layout(progress.callback()))
            return;
    }
    TFrmPreview preview(print, parent);
    Prompt::execDialog(&preview);
}

QString ExportList(QWidget *parent, QTableView *grid, const QString &defaultName)
{
    FileQuestion q;
    q.title = QStringLiteral("저장");
    q.filter = GridExport::filters().join(QStringLiteral(";;"));
    q.suggested = defaultName;
    QString filter;
    // The name is asked for before any rows are read, so a cancelled dialog costs no reading.
    const QString typed = AskForFile(parent, q, [](QFileDialog &d) { AddCsvNote(&d); }, &filter);
    if (typed.isEmpty())
        return QString();
    // An extension of ours in the typed name outranks the chosen filter, and the extension is then
    // added only when it is missing.
    const GridExport::Format format = GridExport::formatForName(typed, GridExport::formatOfFilter(filter));
    const QString name = GridExport::withExtension(typed, format);
    const std::optional<GridTable> table = ReadRows(parent, grid);
    if (!table) {
        Prompt::info(parent, QStringLiteral("저장을 취소했습니다."));
        return QString();
    }
    OutputProgress progress(parent, QStringLiteral("파일로 저장하는 중입니다..."));
    const GridExport::Result r = GridExport::write(*table, name, format, progress.callback());
    progress.finish(); // no finished progress box under what comes next
    if (r.cancelled) {
        Prompt::info(parent, QStringLiteral("저장을 취소했습니다."));
        return QString();
    }
    if (!r.ok) {
        Prompt::error(parent, r.message);
        return QString();
    }
    // The name is returned with its extension; every cancel or failure returns an empty string.
    return name;
}

void SaveColumnLayout(QTableView *grid, const QString &list)
{
    // The header state is stored as Base64 text under the list's name in the ini file of the
    // program folder.
    TamvoIni(AppPaths::programDir())
        .writeString(IniKeys::GridLayout, list, QString::fromLatin1(grid->horizontalHeader()->saveState().toBase64()));
}

void RestoreColumnLayout(QTableView *grid, const QString &list)
{
    const QString saved = TamvoIni(AppPaths::programDir()).readString(IniKeys::GridLayout, list);
    if (saved.isEmpty())
        return;
    QHeaderView *h = grid->horizontalHeader();
    // The current state is kept so it can be put back if the saved one is refused.
    const QByteArray before = h->saveState();
    const QByteArray state = QByteArray::fromBase64(saved.toLatin1());
    // A layout of another set of columns (the list changed since) is dropped.
    if (!h->restoreState(state))
        h->restoreState(before);
}

} // namespace GridOutput
