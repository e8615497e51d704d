import QtQuick
import Tivolan.Account
import Tivolan.Shell

// The profile tab's first page, with the pages it pushes (About, language, web page). The root view
// builds it by URL when the tab is first shown, so these modules load only then.
ProfileView {
    id: tab

    required property ContentView rootView

    profile: rootView.profile
    menu: rootView.menu
    screens: rootView.accountScreens
    aboutPage: aboutPage
    languagePage: languagePage
    webPage: webPage
    onAuthSheetRequested: rootView.showAuthSheet = true

    Component {
        id: aboutPage
        AboutView {
            appDisplayName: tab.rootView.settings.appDisplayName
            appVersion: tab.rootView.settings.appVersion
            signedIn: tab.rootView.profile.isLoggedIn
            inviteCode: tab.rootView.invite.myCode
            isFetchingInviteCode: tab.rootView.invite.isFetchingMyCode
            privacyURL: tab.rootView.screens.legalPageURL("privacy", tab.rootView.language)
            termsURL: tab.rootView.screens.legalPageURL("terms", tab.rootView.language)
            onDismiss: tab.navStack.pop()
            onFetchInviteCode: tab.rootView.invite.fetchOrCreateMyCode(true)
            onInviteCodeCopied: tab.rootView.screens.inviteCodeCopied()
        }
    }
    Component {
        id: languagePage
        LanguageSelectionView {
            languages: tab.rootView.settings.supportedLanguages
            currentLanguage: tab.rootView.settings.currentLanguage
            nameOf: (language) => tab.rootView.settings.rawValue(language)
            onLanguagePicked: (language) => tab.rootView.settings.currentLanguage = language
            onDismiss: tab.navStack.pop()
        }
    }
    Component {
        id: webPage
        InAppWebView {
            property string source
            url: source
            showsHeader: true
            onBack: tab.navStack.pop()
            onClose: tab.navStack.pop()
        }
    }
}
