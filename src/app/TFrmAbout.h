#pragma once
#include <QDialog>

// "프로그램 정보": the reseller's contact details and this computer.
class TFrmAbout : public QDialog
{
    Q_OBJECT
public:
    explicit TFrmAbout(QWidget *parent = nullptr);
    static QString systemText();  // operating system and version
    static QString memoryText();  // "16,384 MB"
    static QString ownerName();   // the account using this computer
    static QString organisation(); // the shop's business name

protected:
    void mousePressEvent(QMouseEvent *e) override;

private:
    QWidget *m_picture;
};
