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

void WidgetPromptHandler::info(QWidget *parent, const QString &text, const QString &title)
{
    QMessageBox::information(parent, titleOr(title), lines(text));
}

void WidgetPromptHandler::error(QWidget *parent, const QString &text, const QString &title)
{
    QMessageBox::warning(parent, title.isEmpty() ? QStringLiteral("오류") : title, lines(text));
}

bool WidgetPromptHandler::confirm(QWidget *parent, const QString &text, const QString &title)
{
    QMessageBox box(QMessageBox::Question, titleOr(title), lines(text), QMessageBox::Yes | QMessageBox::No, parent);
    box.button(QMessageBox::Yes)->setText(QStringLiteral("예"));
    box.button(QMessageBox::No)->setText(QStringLiteral("아니오"));
    box.setDefaultButton(QMessageBox::Yes);
    return box.exec() == QMessageBox::Yes;
}

std::optional<QString> WidgetPromptHandler::input(QWidget *parent, const QString &title, const QString &label,
                                                  const QString &initial)
{
    QInputDialog d(parent);
    d.setWindowTitle(title);
    d.setLabelText(lines(label));
    d.setTextValue(initial);
    d.setOkButtonText(QStringLiteral("확인"));
    d.setCancelButtonText(QStringLiteral("취소"));
    if (d.exec() != QDialog::Accepted)
        return std::nullopt;
    return d.textValue();
}

int WidgetPromptHandler::execDialog(QDialog *dialog)
{
    return dialog->exec();
}
