#include "XroshotCodes.h"

QString CallResultText(int code)
{
    switch (code) {
    case 1: return QStringLiteral("성공(F)");
    case 2: return QStringLiteral("크로샷에 인증 실패(F)");
    case 3: return QStringLiteral("크로샷 데이타 전송 에러(F)");
    case 4: return QStringLiteral("아직 지원되지 않는 함수(F)");
    case 5: return QStringLiteral("크로샷에 접속 에러(F)");
    case 6: return QStringLiteral("크로샷 응답 없음(F)");
    case 7: return QStringLiteral("FTP/HTTP 전송 에러(F)");
    case 8: return QStringLiteral("착신자수 초과(F)");
    case 9: return QStringLiteral("첨부파일 갯수 초과(F)");
    case 16: return QStringLiteral("첨부파일 없음(F)");
    case 153: return QStringLiteral("기타 에러(F)");
    default: return QStringLiteral("알수 없는 에러(F)");
    }
}

QString ServiceResultText(int code)
{
    switch (code) {
    case 0: return QStringLiteral("(XR)성공");
    case 1: return QStringLiteral("(XR)잘못된 메시지 종류");
    case 2: return QStringLiteral("(XR)크로샷 미가입자");
    case 3: return QStringLiteral("(XR)데이타 길이 오류");
    case 4: return QStringLiteral("(XR)첨부파일 없음, FTP 실패");
    case 5: return QStringLiteral("(XR)메시지 큐 FULL");
    case 6: return QStringLiteral("(XR)데이타 오류 혹은 일반적인 실패");
    case 7: return QStringLiteral("(XR)크로샷 머니 부족");
    case 8: return QStringLiteral("(XR)크로샷 프로 가입자가 아님");
    case 16: return QStringLiteral("(XR)등록안된 ID(BIND)");
    case 17: return QStringLiteral("(XR)잘못된 비밀번호(BIND)");
    case 18: return QStringLiteral("(XR)TTS 변환 실패");
    case 19: return QStringLiteral("(XR)TTF 변환 실패");
    case 20: return QStringLiteral("(XR)이미 등록되어 있는 가입자");
    default: return QStringLiteral("(XR)알수 없는 에러");
    }
}
