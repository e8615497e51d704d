pragma Singleton
import QtQuick
import Tivolan.Design

// The agreement sentence with links to the service's terms and privacy pages.
QtObject {
    function link(text, url) {
        return url ? "<a href=\"" + url + "\" style=\"color:" + AppColors.primary + ";text-decoration:none\">"
                     + text + "</a>" : "<span style=\"color:" + AppColors.primary + "\">" + text + "</span>"
    }
    function escaped(text) {
        return text.replace(/&/g, "&amp;").replace(/</g, "&lt;").replace(/>/g, "&gt;")
    }
    // `termsURL` and `privacyURL` already carry the app language.
    function attributed(termsURL, privacyURL) {
        return "<span style=\"color:" + AppColors.labelSecondary + "\">" + escaped(qsTrId("auth.agreePrefix")) + "</span> "
            + link(escaped(qsTrId("auth.terms")), termsURL) + " "
            + "<span style=\"color:" + AppColors.labelSecondary + "\">" + escaped(qsTrId("auth.agreeAnd")) + "</span> "
            + link(escaped(qsTrId("auth.privacy")), privacyURL)
    }
}
