#pragma once
#include "widgets/Prompt.h"

#include <QStringList>
#include <QVariant>
#include <deque>
#include <functional>

// Answers prompts in order and records every text shown. Install with
// ScriptedPrompt::install(); the real handler comes back when the guard dies.
class ScriptedPrompt : public PromptHandler
{
public:
    struct Shown
    {
        QString kind; // "info", "error", "confirm", "input", "dialog"
        QString text; // message text, or label for input, or window title for dialogs
        QString title;
    };

    // Queue answers, consumed in order by confirm() and input().
    ScriptedPrompt &yes();
    ScriptedPrompt &no();
    ScriptedPrompt &answer(const QString &text); // input
    ScriptedPrompt &cancelInput();
    // A dialog handler gets the dialog (already shown, not yet run) and
    // returns its result code; it may fill fields and click buttons.
    ScriptedPrompt &onDialog(std::function<int(QDialog *)> handler);

    QList<Shown> shown;
    QStringList texts() const;      // every message, question and label
    QString lastText() const;
    bool sawText(const QString &text) const;
    int unusedAnswers() const { return int(m_answers.size() + m_dialogs.size()); }

    void info(QWidget *parent, const QString &text, const QString &title) override;
    void error(QWidget *parent, const QString &text, const QString &title) override;
    bool confirm(QWidget *parent, const QString &text, const QString &title) override;
    std::optional<QString> input(QWidget *parent, const QString &title, const QString &label,
                                 const QString &initial) override;
    int execDialog(QDialog *dialog) override;

    // Installs a fresh scripted handler and returns it (owned by Prompt).
    static ScriptedPrompt *install();
    static void uninstall();

private:
    struct Answer
    {
        bool isConfirm;
        bool yes;
        std::optional<QString> text;
    };
    std::deque<Answer> m_answers;
    std::deque<std::function<int(QDialog *)>> m_dialogs;
};
