#pragma once
#include <QDir>
#include <QString>
#include <QStringList>
#include <functional>

class QFileDialog;
class QWidget;

// The one file-name question of the program: Qt's own dialog (the same on
// every desktop, in Korean, and run through Prompt::execDialog so tests
// answer it like any other dialog).
struct FileQuestion
{
    enum Mode { Save, OpenOne, OpenMany };
    QString title;
    QString filter;                  // name filters, ";;" between them
    QString folder = QDir::homePath();
    QString suggested;               // the file name offered
    Mode mode = Save;
};

// The chosen paths; empty when cancelled. `adjust` may add to the dialog
// (a note, a size) before it opens; `chosenFilter` gets the filter in use.
QStringList AskForFiles(QWidget *parent, const FileQuestion &q, const std::function<void(QFileDialog &)> &adjust = {},
                        QString *chosenFilter = nullptr);
// The first chosen path; empty when cancelled.
QString AskForFile(QWidget *parent, const FileQuestion &q, const std::function<void(QFileDialog &)> &adjust = {},
                   QString *chosenFilter = nullptr);
