#include "Prompt.h"

#include <QApplication>
#include <QDialog>
#include <QInputDialog>
#include <QMessageBox>
#include <QPushButton>

namespace {
std::unique_ptr<PromptHandler> &current()
{
    static std::unique_ptr<PromptHandler> h;
    return h;
}

QString titleOr(const QString &t)
{
    return t.isEmpty() ? QStringLiteral("확인") : t;
}

// The system's texts use "\r" as their line break.
QString lines(const QString &t)
{
    QString s = t;
    s.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    s.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return s;
}
} // namespace

PromptHandler &Prompt::handler()
{
    if (!current())
        current() = std::make_unique<WidgetPromptHandler>();
    return *current();
}

void Prompt::setHandler(std::unique_ptr<PromptHandler> h)
{
    current() = std::move(h);
}

void Prompt::info(QWidget *parent, const QString &text, const QString &title)
{
    handler().info(parent, text, title);
}

void Prompt::error(QWidget *parent, const QString &text, const QString &title)
{
    handler().error(parent, text, title);
}

bool Prompt::confirm(QWidget *parent, const QString &text, const QString &title)
{
    return handler().confirm(parent, text, title);
}

std::optional<QString> Prompt::input(QWidget *parent, const QString &title, const QString &label,
                                     const QString &initial)
{
    return handler().input(parent, title, label, initial);
}

int Prompt::execDialog(QDialog *dialog)
{
    return handler().execDialog(dialog);
}

QWidget *Prompt::ownerWindow(QWidget *parent)
{
    QWidget *w = parent ? parent->window() : nullptr;
    if (w && w->isVisible())
        return w;
    if (QWidget *modal = QApplication::activeModalWidget())
        return modal;
    if (QWidget *active = QApplication::activeWindow())
        return active;
    // Nothing active (the program is behind another one): the topmost
    // shown window of ours still holds the prompt above it.
    const QWidgetList tops = QApplication::topLevelWidgets();
    for (auto it = tops.crbegin(); it != tops.crend(); ++it)
        if ((*it)->isVisible() && (*it)->isWindow() && !(*it)->inherits("QMenu"))
            return *it;
    return w;
}

namespace {
// Modal to its owner, above it, and with the keyboard.
int runOver(QDialog &d)
{
    d.setWindowModality(Qt::ApplicationModal);
    d.show();
    d.raise();
    d.activateWindow();
    return d.exec();
}
} // namespace

void WidgetPromptHandler::info(QWidget *parent, const QString &text, const QString &title)
{
    QMessageBox box(QMessageBox::Information, titleOr(title), lines(text), QMessageBox::Ok, Prompt::ownerWindow(parent));
    box.button(QMessageBox::Ok)->setText(QStringLiteral("확인"));
    runOver(box);
}

void WidgetPromptHandler::error(QWidget *parent, const QString &text, const QString &title)
{
    QMessageBox box(QMessageBox::Warning, title.isEmpty() ? QStringLiteral("오류") : title, lines(text), QMessageBox::Ok,
                    Prompt::ownerWindow(parent));
    box.button(QMessageBox::Ok)->setText(QStringLiteral("확인"));
    runOver(box);
}

bool WidgetPromptHandler::confirm(QWidget *parent, const QString &text, const QString &title)
{
    QMessageBox box(QMessageBox::Question, titleOr(title), lines(text), QMessageBox::Yes | QMessageBox::No,
                    Prompt::ownerWindow(parent));
    box.button(QMessageBox::Yes)->setText(QStringLiteral("예"));
    box.button(QMessageBox::No)->setText(QStringLiteral("아니오"));
    box.setDefaultButton(QMessageBox::Yes);
    return runOver(box) == QMessageBox::Yes;
}

std::optional<QString> WidgetPromptHandler::input(QWidget *parent, const QString &title, const QString &label,
                                                  const QString &initial)
{
    QInputDialog d(Prompt::ownerWindow(parent));
    d.setWindowTitle(title);
    d.setLabelText(lines(label));
    d.setTextValue(initial);
    d.setOkButtonText(QStringLiteral("확인"));
    d.setCancelButtonText(QStringLiteral("취소"));
    if (runOver(d) != QDialog::Accepted)
        return std::nullopt;
    return d.textValue();
}

int WidgetPromptHandler::execDialog(QDialog *dialog)
{
    // A dialog made without a parent still belongs above the window that
    // opened it.
    // opened it; it is let go again after, so its owner never frees it.
    const Qt::WindowFlags flags = dialog->windowFlags();
    bool adopted = false;
    if (!dialog->parentWidget())
        if (QWidget *owner = Prompt::ownerWindow(nullptr); owner && owner != dialog) {
            dialog->setParent(owner, flags | Qt::Dialog);
            adopted = true;
        }
    const int result = runOver(*dialog);
    if (adopted)
        dialog->setParent(nullptr, flags);
    return result;
}
