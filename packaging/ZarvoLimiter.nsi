; The Windows installer of ZarvoLimiter: a 64-bit program that puts the bundle folder
; "ZarvoLimiter x64.vst3" into the 64-bit Common Files VST3 folder for all users, and an
; uninstaller into Program Files\Vostrel\ZarvoLimiter, registered under "Installed apps".
; Built by packaging/make-installer.sh, which passes
;   VERSION  the product version, three numbers (1.0.0)
;   FILES    a generated include with the macros InstallBundleFiles and RemoveBundleFiles: one
;            File line per file of the bundle, and the matching Delete and RMDir lines
;   OUTFILE  the installer to write
;   CLAP_FILE  (optional) the CLAP module, installed as ZarvoLimiter.clap into the 64-bit Common
;            Files CLAP folder and removed again by the uninstaller (the folder stays)
; Runs silently with /S (the uninstaller too). An installed earlier or equal version is removed
; first by its own uninstaller, so its files go exactly as they came and one entry remains.

Unicode true
Target amd64-unicode
SetCompressor /SOLID lzma
RequestExecutionLevel admin
ManifestDPIAware true

!include MUI2.nsh
!include LogicLib.nsh
!include FileFunc.nsh

!define PRODUCT "ZarvoLimiter"
!define COMPANY "Vostrel"
!define COPYRIGHT "Copyright (C) 2026 Vostrel"
!define UNINST_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\ZarvoLimiter"
; The bundle's place: the 64-bit Common Files folder, whatever the system calls it.
!define BUNDLE_DIR "$COMMONFILES64\VST3\ZarvoLimiter x64.vst3"
!define UNINSTALLER "Uninstall.exe"
!define CLAP_DIR "$COMMONFILES64\CLAP"

Name "${PRODUCT} ${VERSION}"
OutFile "${OUTFILE}"
InstallDir "$PROGRAMFILES64\${COMPANY}\${PRODUCT}"
BrandingText "${COMPANY}"
ShowInstDetails show
ShowUninstDetails show
AllowSkipFiles off

!define MUI_ABORTWARNING
!define MUI_WELCOMEPAGE_TITLE "${PRODUCT} ${VERSION}"
!define MUI_WELCOMEPAGE_TEXT "This installs the ${PRODUCT} plug-in (64-bit, VST3 and CLAP) for all \
users into$\r$\n$\r$\n$COMMONFILES64\VST3 and $COMMONFILES64\CLAP$\r$\n$\r$\nPlease close every host program that has the \
plug-in loaded before you continue."
!insertmacro MUI_PAGE_WELCOME
!insertmacro MUI_PAGE_INSTFILES
!define MUI_FINISHPAGE_TEXT "${PRODUCT} ${VERSION} is installed. Your host lists it after its \
next scan of its VST3 or CLAP folder, under ${COMPANY}.$\r$\n$\r$\nTo remove it, use Installed apps \
(Apps and Features) in Windows' settings."
!insertmacro MUI_PAGE_FINISH
!define MUI_UNCONFIRMPAGE_TEXT_TOP "This removes the ${PRODUCT} plug-in (the folder ZarvoLimiter \
x64.vst3 in $COMMONFILES64\VST3, ZarvoLimiter.clap in $COMMONFILES64\CLAP) and its uninstaller. Other plug-ins stay where they are."
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "English"

; The version resource of the installer (and of the uninstaller it writes).
VIProductVersion "${VERSION}.0"
VIFileVersion "${VERSION}.0"
VIAddVersionKey /LANG=${LANG_ENGLISH} "ProductName" "${PRODUCT}"
VIAddVersionKey /LANG=${LANG_ENGLISH} "CompanyName" "${COMPANY}"
VIAddVersionKey /LANG=${LANG_ENGLISH} "LegalCopyright" "${COPYRIGHT}"
VIAddVersionKey /LANG=${LANG_ENGLISH} "FileDescription" "${PRODUCT} ${VERSION} Setup"
VIAddVersionKey /LANG=${LANG_ENGLISH} "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=${LANG_ENGLISH} "ProductVersion" "${VERSION}"

!include "${FILES}"

; Installing into Program Files and Common Files needs administrator rights; without them (a
; standard account with UAC turned off) the installer stops before touching anything.
!macro RequireAdmin un
  Function ${un}RequireAdmin
    UserInfo::GetAccountType
    Pop $0
    ${If} $0 != "admin"
      MessageBox MB_ICONSTOP "${PRODUCT} is installed for all users, which needs administrator \
rights. Please run this program as an administrator." /SD IDOK
      SetErrorLevel 740 ; ERROR_ELEVATION_REQUIRED
      Quit
    ${EndIf}
  FunctionEnd
!macroend
!insertmacro RequireAdmin ""
!insertmacro RequireAdmin "un."

Function .onInit
  Call RequireAdmin
  SetShellVarContext all
  SetRegView 64
FunctionEnd

Function un.onInit
  Call un.RequireAdmin
  SetShellVarContext all
  SetRegView 64
FunctionEnd

; Runs the uninstaller of an installed version, in place (_?=) so that ExecWait waits for it:
; it removes that version's files and its entry. The copy of the uninstaller that stays behind
; is deleted here; an entry whose uninstaller is gone is simply overwritten.
Function RemoveInstalledVersion
  ReadRegStr $0 HKLM "${UNINST_KEY}" "UninstallString"
  ${If} $0 == ""
    Return
  ${EndIf}
  StrCpy $1 $0 1
  ${If} $1 == '"'
    StrCpy $0 $0 "" 1
    StrCpy $0 $0 -1
  ${EndIf}
  ${IfNot} ${FileExists} $0
    Return
  ${EndIf}
  ReadRegStr $1 HKLM "${UNINST_KEY}" "DisplayVersion"
  DetailPrint "Removing the installed version $1"
  ${GetParent} $0 $1
  ExecWait '"$0" /S _?=$1' $2
  ${If} $2 != 0
    DetailPrint "The installed version's uninstaller ended with code $2"
  ${EndIf}
  Delete $0
FunctionEnd

Section "${PRODUCT}" SectionMain
  SectionIn RO
  Call RemoveInstalledVersion
  !insertmacro InstallBundleFiles
!ifdef CLAP_FILE
  SetOutPath "${CLAP_DIR}"
  File "/oname=ZarvoLimiter.clap" "${CLAP_FILE}"
!endif
  SetOutPath "$INSTDIR"
  WriteUninstaller "$INSTDIR\${UNINSTALLER}"

  SectionGetSize ${SectionMain} $0
  WriteRegStr HKLM "${UNINST_KEY}" "DisplayName" "${PRODUCT}"
  WriteRegStr HKLM "${UNINST_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKLM "${UNINST_KEY}" "Publisher" "${COMPANY}"
  WriteRegStr HKLM "${UNINST_KEY}" "InstallLocation" "${BUNDLE_DIR}"
  WriteRegStr HKLM "${UNINST_KEY}" "DisplayIcon" "$INSTDIR\${UNINSTALLER}"
  WriteRegStr HKLM "${UNINST_KEY}" "UninstallString" '"$INSTDIR\${UNINSTALLER}"'
  WriteRegStr HKLM "${UNINST_KEY}" "QuietUninstallString" '"$INSTDIR\${UNINSTALLER}" /S'
  WriteRegDWORD HKLM "${UNINST_KEY}" "EstimatedSize" $0 ; KiB
  WriteRegDWORD HKLM "${UNINST_KEY}" "NoModify" 1
  WriteRegDWORD HKLM "${UNINST_KEY}" "NoRepair" 1
SectionEnd

; Removes the files the installer wrote, one by one, and the bundle's folders once empty; the
; VST3 folder and everything else in it stay.
Section "Uninstall"
  !insertmacro RemoveBundleFiles
!ifdef CLAP_FILE
  Delete "${CLAP_DIR}\ZarvoLimiter.clap"
!endif
  Delete "$INSTDIR\${UNINSTALLER}"
  RMDir "$INSTDIR"
  RMDir "$PROGRAMFILES64\${COMPANY}"
  DeleteRegKey HKLM "${UNINST_KEY}"
SectionEnd
