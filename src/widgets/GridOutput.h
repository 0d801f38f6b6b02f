#pragma once
#include <QString>

class QTableView;
class QWidget;

// What a list screen's "출력" and "저장" do with its grid, and the column
// layout a list keeps in Tamvo.ini.
namespace GridOutput {

// Opens "인쇄 미리보기" on the grid's rows with the title.
void PrintList(QWidget *parent, QTableView *grid, const QString &title);
// Asks for a file name and a format and writes the grid whole; says in
// Korean what went wrong. Returns the file written, empty when none.
QString ExportList(QWidget *parent, QTableView *grid, const QString &defaultName = QStringLiteral("file1"));

// Column order and widths of a list, under [GridLayout] key `list` of
// Tamvo.ini. Restoring a layout saved for other columns changes nothing.
void SaveColumnLayout(QTableView *grid, const QString &list);
void RestoreColumnLayout(QTableView *grid, const QString &list);

} // namespace GridOutput
