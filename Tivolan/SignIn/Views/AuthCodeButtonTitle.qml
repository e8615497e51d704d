pragma Singleton
import QtQuick

// The send-code button's title: sending, the seconds until another code, or the plain request.
QtObject {
    function text(countdown, isSending) {
        if (isSending)
            return qsTrId("auth.codeSending")
        if (countdown > 0)
            return qsTrId("auth.codeResend").arg(countdown)
        return qsTrId("auth.getCode")
    }
}
