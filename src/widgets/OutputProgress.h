#pragma once
#include <QString>
#include <functional>

class QProgressDialog;
class QWidget;

// Progress with "취소" for a long print or export: shown only when the work
// takes longer than a moment; the callback it hands out returns false once
// the user cancels.
class OutputProgress
{
public:
    OutputProgress(QWidget *parent, const QString &label);
    ~OutputProgress();
    std::function<bool(int done, int total)> callback(); // total 0: not known yet
    // For reading a list's rows before the work: the count so far, no end known.
    std::function<bool(int rowsRead)> reading();
    bool wasCancelled() const;
    // The work is over: the box goes before any message about it shows.
    void finish();
    // Tests: show the box at once instead of after a moment.
    static void setShowAtOnce(bool atOnce);

private:
    QProgressDialog *m_dialog;
};
