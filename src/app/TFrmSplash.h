#pragma once
#include <QWidget>

// Borderless 375 by 250 start-up picture, centred.
class TFrmSplash : public QWidget
{
    Q_OBJECT
public:
    explicit TFrmSplash(const QString &programDir);

protected:
    void paintEvent(QPaintEvent *) override;

private:
    QPixmap m_picture;
};
