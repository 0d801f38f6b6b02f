/*
 * Records every prompt the code under test raises in `shown` and answers them from two FIFO
 * queues. confirm() and input() share m_answers, and each entry's isConfirm says which of the two
 * it serves. execDialog() takes handlers from m_dialogs. The builder methods append an answer and
 * return *this, so a test chains them before it triggers the code. install() hands a fresh
 * instance to Prompt, which owns it, and returns a raw pointer for the test to script and inspect.
 */
#include "ScriptedPrompt.h"

#include <QCoreApplication>
#include <QDialog>
#include <QTest>

ScriptedPrompt &ScriptedPrompt::yes()
{
    m_answers.push_back({true, true, std::nullopt});
    return *this;
}

ScriptedPrompt &ScriptedPrompt::no()
{
    m_answers.push_back({true, false, std::nullopt});
    return *this;
}

ScriptedPrompt &ScriptedPrompt::answer(const QString &text)
{
    m_answers.push_back({false, true, text});
    return *this;
}

ScriptedPrompt &ScriptedPrompt::cancelInput()
{
    // This entry is neither a confirm answer nor a text, so input() returns nullopt, as a
    // cancelled input would.
    m_answers.push_back({false, false, std::nullopt});
    return *this;
}

ScriptedPrompt &ScriptedPrompt::onDialog(std::function<int(QDialog *)> handler)
{
    m_dialogs.push_back(std::move(handler));
    return *this;
}

QStringList ScriptedPrompt::texts() const
{
    QStringList r;
    for (const Shown &s : shown)
        r << s.text;
    return r;
}

QString ScriptedPrompt::lastText() const
{
    return shown.isEmpty() ? QString() : shown.last().text;
}

bool ScriptedPrompt::sawText(const QString &text) const
{
    for (const Shown &s : shown)
        if (s.text == text)
            return true;
    return false;
}

void ScriptedPrompt::info(QWidget *, const QString &text, const QString &title)
{
    shown.append({QStringLiteral("info"), text, title});
}

void ScriptedPrompt::error(QWidget *, const QString &text, const QString &title)
{
    shown.append({QStringLiteral("error"), text, title});
}

bool ScriptedPrompt::confirm(QWidget *, const QString &text, const QString &title)
{
    shown.append({QStringLiteral("confirm"), text, title});
    // An answer of the wrong kind stays queued, so a later call of the right kind still gets it,
    // and this caller gets false.
    if (m_answers.empty() || !m_answers.front().isConfirm) {
        qWarning("ScriptedPrompt: unexpected question: %s", qPrintable(text));
        return false;
    }
    const bool r = m_answers.front().yes;
    m_answers.pop_front();
    return r;
}

std::optional<QString> ScriptedPrompt::input(QWidget *, const QString &title, const QString &label,
                                             const QString &)
{
    shown.append({QStringLiteral("input"), label, title});
    if (m_answers.empty() || m_answers.front().isConfirm) {
        qWarning("ScriptedPrompt: unexpected input request: %s", qPrintable(label));
        return std::nullopt;
    }
    auto r = m_answers.front().text;
    m_answers.pop_front();
    return r;
}

int ScriptedPrompt::execDialog(QDialog *dialog)
{
    shown.append({QStringLiteral("dialog"), dialog->windowTitle(), dialog->windowTitle()});
    if (m_dialogs.empty()) {
        qWarning("ScriptedPrompt: unexpected dialog: %s", qPrintable(dialog->windowTitle()));
        return QDialog::Rejected;
    }
    auto h = std::move(m_dialogs.front());
    m_dialogs.pop_front();
    // Rejected is preset, so a handler that closes the dialog without setting a result reads as
    // cancelled.
    dialog->setResult(QDialog::Rejected);
    dialog->show();
    // Lets the shown dialog handle its show events before the handler types into it.
    QCoreApplication::processEvents();
    int r = h(dialog);
    QCoreApplication::processEvents();
    // A handler that clicked a button leaves the dialog closed with its result.
    if (!dialog->isVisible())
        r = dialog->result();
    dialog->hide();
    return r;
}

ScriptedPrompt *ScriptedPrompt::install()
{
    auto *p = new ScriptedPrompt;
    Prompt::setHandler(std::unique_ptr<PromptHandler>(p));
    return p;
}

void ScriptedPrompt::uninstall()
{
    Prompt::setHandler(nullptr);
}
