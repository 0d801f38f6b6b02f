#pragma once
#include "TFrmDownload.h"

// "도움말 다운로드": the help file tamvo.chm beside the program.
class TFrmHelpDown : public TFrmDownload
{
    Q_OBJECT
public:
    explicit TFrmHelpDown(QWidget *parent = nullptr,
                          const DownloadJob::Settings &settings = DownloadJob::Settings::fromInstall());
};
