; The Windows installer of taxiprog, made by scripts/windows with makensis:
;   makensis -INPUTCHARSET UTF8 -DPROJECT=BUILD/packaging/windows/installer.nsh -DFILES=files.nsh
;            -DUNFILES=unfiles.nsh -DOUTFILE=setup.exe taxiprog.nsi
; PROJECT holds the version, the publisher and the icon, as the build has them; FILES installs each
; file of the program's folder (the zip's) and UNFILES removes each again (scripts/windows-installer
; writes both from the folder).
;
; It installs for the operator alone, with no administrator rights, into
; %LOCALAPPDATA%\Programs\taxiprog; makes Documents\taxiprog, the folder the Start-menu shortcuts
; start the program in, where its working file and the operator's settings files live; and
; registers itself under Apps & features. The uninstaller takes away the program, its shortcuts
; and that entry, and nothing of the operator's. /S installs and uninstalls silently.

!include "${PROJECT}"

Unicode true
Target amd64-unicode
ManifestDPIAware true
RequestExecutionLevel user
SetCompressor /SOLID lzma

!include MUI2.nsh
!include LogicLib.nsh
!include FileFunc.nsh

!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\taxiprog"
!define START_MENU "$SMPROGRAMS\taxiprog"
!define SHORTCUT "taxiprog.lnk"
!define TRACE_SHORTCUT "taxiprog (журнал обмена).lnk"

Name "taxiprog"
Caption "Установка taxiprog ${VERSION}"
UninstallCaption "Удаление taxiprog ${VERSION}"
BrandingText "taxiprog ${VERSION}"
OutFile "${OUTFILE}"
InstallDir "$LOCALAPPDATA\Programs\taxiprog"
InstallDirRegKey HKCU "${UNINSTALL_KEY}" "InstallLocation"

!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
!define MUI_ABORTWARNING
!define MUI_FINISHPAGE_RUN
!define MUI_FINISHPAGE_RUN_TEXT "Запустить taxiprog"
!define MUI_FINISHPAGE_RUN_FUNCTION StartInOperatorsFolder
!define MUI_FINISHPAGE_SHOWREADME "$INSTDIR\licenses\NOTICE.txt"
!define MUI_FINISHPAGE_SHOWREADME_TEXT "Показать, что входит в состав (Qt, среда MinGW)"
!define MUI_FINISHPAGE_SHOWREADME_NOTCHECKED

!insertmacro MUI_PAGE_WELCOME
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "Russian"

; The installer's own version record, in Russian like the programs'.
VIProductVersion "${VERSION}.0.0"
VIFileVersion "${VERSION}.0.0"
VIAddVersionKey /LANG=${LANG_RUSSIAN} "ProductName" "taxiprog"
VIAddVersionKey /LANG=${LANG_RUSSIAN} "FileDescription" "Установка taxiprog — программирования таксометров «Ловента-7Н»"
VIAddVersionKey /LANG=${LANG_RUSSIAN} "CompanyName" "${PUBLISHER}"
VIAddVersionKey /LANG=${LANG_RUSSIAN} "LegalCopyright" "© ${PUBLISHER}"
VIAddVersionKey /LANG=${LANG_RUSSIAN} "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=${LANG_RUSSIAN} "ProductVersion" "${VERSION}"

; The folder of the operator's files: the working file dRk.cfG and the settings files.
!define OPERATORS_FOLDER "$DOCUMENTS\taxiprog"

Function .onInit
  SetShellVarContext current
FunctionEnd

Function un.onInit
  SetShellVarContext current
FunctionEnd

; The finish page's "Запустить taxiprog": in the operator's folder, as from the Start menu.
Function StartInOperatorsFolder
  SetOutPath "${OPERATORS_FOLDER}"
  Exec '"$INSTDIR\taxiprog.exe"'
FunctionEnd

Section
  ; A version installed before (older, or this one again) is taken away by its own uninstaller
  ; first, run in place (_?=): so no file of it that this version no longer has stays behind.
  ; It removes only what it installed, never the operator's files.
  ReadRegStr $0 HKCU "${UNINSTALL_KEY}" "InstallLocation"
  ${If} $0 != ""
  ${AndIf} ${FileExists} "$0\uninstall.exe"
    ExecWait '"$0\uninstall.exe" /S _?=$0'
    Delete "$0\uninstall.exe"
    RMDir "$0"
  ${EndIf}

  !include "${FILES}"
  WriteUninstaller "$INSTDIR\uninstall.exe"

  ; The shortcuts start the program in the operator's folder, made here and never removed.
  CreateDirectory "${OPERATORS_FOLDER}"
  SetOutPath "${OPERATORS_FOLDER}"
  CreateDirectory "${START_MENU}"
  CreateShortcut "${START_MENU}\${SHORTCUT}" "$INSTDIR\taxiprog.exe" "" "$INSTDIR\taxiprog.exe" 0 SW_SHOWNORMAL "" \
    "Программирование таксометров «Ловента-7Н»"
  ; The same with the line trace into a new file on the desktop, for support: cmd.exe runs the
  ; .cmd file (a shortcut whose own target is named in letters outside ASCII is not found under
  ; Wine), its console window only flashing by, minimised.
  CreateShortcut "${START_MENU}\${TRACE_SHORTCUT}" "$SYSDIR\cmd.exe" '/c ""$INSTDIR\taxiprog-журнал.cmd""' \
    "$INSTDIR\taxiprog.exe" 0 SW_SHOWMINIMIZED "" "taxiprog с журналом обмена на рабочем столе, для поддержки"

  ; The entry under Apps & features.
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayName" "taxiprog"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "Publisher" "${PUBLISHER}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\taxiprog.exe,0"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr HKCU "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoRepair" 1
  ${GetSize} "$INSTDIR" "/S=0K" $1 $2 $3
  IntFmt $1 "0x%08X" $1
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "EstimatedSize" $1
SectionEnd

Section "Uninstall"
  ; Each file the installer put there, and its folders once empty; so whatever else is in the
  ; program's folder stays, and the operator's folder is never touched.
  !include "${UNFILES}"
  Delete "$INSTDIR\uninstall.exe"
  RMDir "$INSTDIR"

  Delete "${START_MENU}\${SHORTCUT}"
  Delete "${START_MENU}\${TRACE_SHORTCUT}"
  RMDir "${START_MENU}"
  DeleteRegKey HKCU "${UNINSTALL_KEY}"
SectionEnd
