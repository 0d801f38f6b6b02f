/*
 * Builds and runs Qt's non-native file dialog from a FileQuestion. The mode picks save or open and
 * how many files may be chosen, and the ";;"-separated filter string becomes the name filters. The
 * field and button labels are set in Korean before the caller's adjust hook runs. AskForFile
 * returns the first path from AskForFiles.
 */
#include "FilePrompt.h"
#include "Prompt.h"

#include <QFileDialog>

QStringList AskForFiles(QWidget *parent, const FileQuestion &q, const std::function<void(QFileDialog &)> &adjust,
                        QString *chosenFilter)
{
    QFileDialog dialog(parent, q.title, q.folder);
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    // Save mode leaves the file mode at the dialog's default.
    dialog.setAcceptMode(q.mode == FileQuestion::Save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    if (q.mode == FileQuestion::OpenOne)
        dialog.setFileMode(QFileDialog::ExistingFile);
    else if (q.mode == FileQuestion::OpenMany)
        dialog.setFileMode(QFileDialog::ExistingFiles);
    if (!q.filter.isEmpty())
        dialog.setNameFilters(q.filter.split(QStringLiteral(";;")));
    if (!q.suggested.isEmpty())
        dialog.selectFile(q.suggested);
    // Qt's own dialog would otherwise speak English where its translation is missing.
    dialog.setLabelText(QFileDialog::LookIn, QStringLiteral("찾는 위치:"));
    dialog.setLabelText(QFileDialog::FileName, QStringLiteral("파일 이름:"));
    dialog.setLabelText(QFileDialog::FileType, QStringLiteral("파일 형식:"));
    dialog.setLabelText(QFileDialog::Accept, q.mode == FileQuestion::Save ? QStringLiteral("저장") : QStringLiteral("열기"));
    dialog.setLabelText(QFileDialog::Reject, QStringLiteral("취소"));
    // The hook runs after the labels are set, so it can change them too.
    if (adjust)
        adjust(dialog);
    if (Prompt::execDialog(&dialog) != QDialog::Accepted)
        return {};
    if (chosenFilter)
        *chosenFilter = dialog.selectedNameFilter();
    return dialog.selectedFiles();
}

QString AskForFile(QWidget *parent, const FileQuestion &q, const std::function<void(QFileDialog &)> &adjust,
                   QString *chosenFilter)
{
    // value(0) gives an empty string when the list is empty, as it is after a cancel.
    return AskForFiles(parent, q, adjust, chosenFilter).value(0);
}
