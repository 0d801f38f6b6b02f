#pragma once
#include <QString>
#include <functional>
#include <memory>
#include <optional>

class QDialog;
class QWidget;

// The one seam for message boxes, questions, text input and modal dialogs.
// Screens never call QMessageBox or QDialog::exec directly; tests install a
// scripted handler that answers in order and records every text shown.
class PromptHandler
{
public:
    virtual ~PromptHandler() = default;
    virtual void info(QWidget *parent, const QString &text, const QString &title) = 0;
    virtual void error(QWidget *parent, const QString &text, const QString &title) = 0;
    virtual bool confirm(QWidget *parent, const QString &text, const QString &title) = 0;
    virtual std::optional<QString> input(QWidget *parent, const QString &title, const QString &label,
                                         const QString &initial) = 0;
    virtual int execDialog(QDialog *dialog) = 0;
};

class Prompt
{
public:
    static void info(QWidget *parent, const QString &text, const QString &title = QString());
    static void error(QWidget *parent, const QString &text, const QString &title = QString());
    // Yes/No; true for Yes.
    static bool confirm(QWidget *parent, const QString &text, const QString &title = QString());
    // Text input; nullopt when cancelled.
    static std::optional<QString> input(QWidget *parent, const QString &title, const QString &label,
                                        const QString &initial = QString());
    // Shows a dialog modally; returns its result code.
    static int execDialog(QDialog *dialog);

    // The window a prompt belongs to: the window of `parent` when it is
    // shown, else the modal dialog on top, else the active window. A prompt
    // is modal to it and stays above it.
    static QWidget *ownerWindow(QWidget *parent);

    static void setHandler(std::unique_ptr<PromptHandler> handler); // null restores the real one
    static PromptHandler &handler();
};

// Real message boxes.
class WidgetPromptHandler : public PromptHandler
{
public:
    void info(QWidget *parent, const QString &text, const QString &title) override;
    void error(QWidget *parent, const QString &text, const QString &title) override;
    bool confirm(QWidget *parent, const QString &text, const QString &title) override;
    std::optional<QString> input(QWidget *parent, const QString &title, const QString &label,
                                 const QString &initial) override;
    int execDialog(QDialog *dialog) override;
};
