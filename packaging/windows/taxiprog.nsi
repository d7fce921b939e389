; The Windows installer of taxiprog, made by scripts/windows-installer with makensis, after its
; uninstaller (uninstaller.nsi):
;   makensis -INPUTCHARSET UTF8 -DPROJECT=installer.nsh -DFILES=files.nsh
;            -DPROGRAM_FILES=program-files.nsh -DUNINSTALLER=uninstall.exe -DLICENCE=licence.txt
;            -DCOMPONENTS=components.txt -DOUTFILE=setup.exe taxiprog.nsi
; PROJECT holds the version, the publisher, the icon and the pictures, as the build has them; FILES
; installs each file of the program's folder (the zip's) and PROGRAM_FILES names each of them for
; the checks and the removals (scripts/windows-installer writes both from the folder); LICENCE is
; the program's licence and COMPONENTS what the folder bundles with their licences, the texts of
; the folder's licenses\ for the two licence pages.
;
; It installs for the operator alone, with no administrator rights, into
; %LOCALAPPDATA%\Programs\taxiprog; shows the program's licence and what it bundles; makes
; Documents\taxiprog, the folder the Start-menu shortcuts start the program in, where its working
; file and the operator's settings files live; and registers itself under Apps & features. /S
; installs silently.
;
; Over an installed version it replaces the files only once it knows it can replace them all: no
; program of the old install may run (it asks the operator to close it, or under /S ends with
; EXIT_RUNNING, nothing changed). It then keeps a copy of the old install (its folder, shortcuts
; and entry), lets the old version's own uninstaller take it away, and puts this one in; should
; anything fail on the way, it takes out what it put in and puts the copy back (EXIT_NOT_DONE), so
; that either the new install is whole or the old one.

!include "${PROJECT}"
!include "${PROGRAM_FILES}"
!include "${__FILEDIR__}\common.nsh"

Name "taxiprog"
Caption "Установка taxiprog ${VERSION}"
BrandingText "taxiprog ${VERSION}"
OutFile "${OUTFILE}"
SetCompressor /SOLID lzma
InstallDir "$LOCALAPPDATA\Programs\taxiprog"
InstallDirRegKey HKCU "${UNINSTALL_KEY}" "InstallLocation"

!define MUI_ABORTWARNING
!define MUI_CUSTOMFUNCTION_GUIINIT PicturesForTheScreen
!define MUI_FINISHPAGE_RUN
!define MUI_FINISHPAGE_RUN_TEXT "Запустить taxiprog"
!define MUI_FINISHPAGE_RUN_FUNCTION StartInOperatorsFolder
!define MUI_FINISHPAGE_LINK "Лицензии и состав программы (папка licenses)"
!define MUI_FINISHPAGE_LINK_LOCATION "$INSTDIR\licenses"

!define MUI_PAGE_CUSTOMFUNCTION_SHOW WelcomeSidebar
!insertmacro MUI_PAGE_WELCOME
!insertmacro MUI_PAGE_LICENSE "${LICENCE}"
; What the folder bundles besides the programs, with the licences, to read before installing: the
; same texts as the folder's licenses\.
!define MUI_PAGE_HEADER_TEXT "Состав"
!define MUI_PAGE_HEADER_SUBTEXT "Чужие библиотеки в составе taxiprog и условия, на которых они передаются."
!define MUI_LICENSEPAGE_TEXT_TOP "Qt и среда выполнения MinGW-w64: что взято, откуда, и тексты их лицензий."
!define MUI_LICENSEPAGE_TEXT_BOTTOM "Эти тексты останутся в папке licenses программы; ссылка на неё будет на последней странице."
!define MUI_LICENSEPAGE_BUTTON "$(^NextBtn)"
!insertmacro MUI_PAGE_LICENSE "${COMPONENTS}"
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!define MUI_PAGE_CUSTOMFUNCTION_SHOW FinishSidebar
!insertmacro MUI_PAGE_FINISH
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

Var Previous         ; the folder of the installed version, "" when there is none
Var PreviousCreated  ; the outermost folder its installer made; absent ("-") when it kept no record
Var Created          ; the same for this install
Var Backup           ; the copy of the installed version while this one goes in, "" for none
Var Replacing        ; 1 from the first change to the install until it is whole

!insertmacro PICTURES_FUNCTIONS "" sidebar

; The welcome and finish pages' sidebar, unscaled; the page frees it as its own when it closes.
Function WelcomeSidebar
  StrCpy $0 $mui.WelcomePage.Image
  StrCpy $1 "$PLUGINSDIR\modern-wizard.bmp"
  Call ShowUnscaled
  StrCpy $mui.WelcomePage.Image.Bitmap $1
FunctionEnd
Function FinishSidebar
  StrCpy $0 $mui.FinishPage.Image
  StrCpy $1 "$PLUGINSDIR\modern-wizard.bmp"
  Call ShowUnscaled
  StrCpy $mui.FinishPage.Image.Bitmap $1
FunctionEnd
!insertmacro WAIT_UNTIL_REPLACEABLE_FUNCTION "" "заменить"
!insertmacro REMOVE_CREATED_FOLDERS_FUNCTION ""

Function .onInit
  SetShellVarContext current
FunctionEnd

; The finish page's "Запустить taxiprog": in the operator's folder, as from the Start menu.
Function StartInOperatorsFolder
  SetOutPath "${OPERATORS_FOLDER}"
  Exec '"$INSTDIR\taxiprog.exe"'
FunctionEnd

; An installed version (older, or this one again): its folder, where its uninstaller is.
Function FindPrevious
  ReadRegStr $Previous HKCU "${UNINSTALL_KEY}" "InstallLocation"
  ${If} $Previous != ""
  ${AndIfNot} ${FileExists} "$Previous\uninstall.exe"
    StrCpy $Previous ""
  ${EndIf}
  ClearErrors
  ReadRegStr $PreviousCreated HKCU "${UNINSTALL_KEY}" "${CREATED_FOLDER_VALUE}"
  ${If} ${Errors}
    StrCpy $PreviousCreated "-"
  ${EndIf}
FunctionEnd

; The outermost folder this install makes for $INSTDIR: in the installed version's folder, the one
; that version made (its own folder when it kept no record, as every version removed it once
; empty); elsewhere the outermost of $INSTDIR and the folders above it that are not there yet.
Function FindCreatedFolders
  ${If} $INSTDIR == $Previous
    StrCpy $Created $PreviousCreated
    ${IfThen} $Created == "-" ${|} StrCpy $Created $INSTDIR ${|}
    Return
  ${EndIf}
  StrCpy $Created ""
  StrCpy $0 $INSTDIR
  ${DoUntil} ${FileExists} "$0\*.*"
    StrCpy $Created $0
    ${GetParent} $0 $0
    ${IfThen} $0 == "" ${|} ${Break} ${|}
  ${Loop}
FunctionEnd

; A copy of the installed version, to put back should this install fail: its folder, its
; Start-menu folder and its entry. Without room for it nothing is changed.
Function KeepPrevious
  System::Call 'kernel32::GetTickCount() i .r0'
  StrCpy $Backup "$TEMP\taxiprog-previous-$0"
  ClearErrors
  CreateDirectory "$Backup\program"
  CopyFiles /SILENT "$Previous\*.*" "$Backup\program"
  ${If} ${FileExists} "${START_MENU}\*.*"
    CreateDirectory "$Backup\menu"
    CopyFiles /SILENT "${START_MENU}\*.*" "$Backup\menu"
  ${EndIf}
  ${IfNot} ${Errors}
    nsExec::Exec '"$SYSDIR\reg.exe" export "HKCU\${UNINSTALL_KEY}" "$Backup\entry.reg" /y'
    Pop $0
    ${IfThen} $0 != 0 ${|} SetErrors ${|}
  ${EndIf}
  ${If} ${Errors}
    RMDir /r "$Backup"
    DetailPrint "Ничего не изменено: нет копии прежней версии"
    MessageBox MB_OK|MB_ICONSTOP "Не удалось сохранить копию установленной taxiprog в $TEMP (нет места?), без которой её нельзя заменять.$\n$\nНичего не изменено." /SD IDOK
    SetErrorLevel ${EXIT_NOT_DONE}
    Abort
  ${EndIf}
FunctionEnd

; The installed version taken away by its own uninstaller, run in place (_?=), so that no file of
; it that this version lacks stays behind. It removes only what it installed, never the
; operator's files. Should it not take all of the program (a newer one ends with EXIT_RUNNING when
; a program was started since the check), the copy is put back.
Function RemovePrevious
  SetOutPath "$TEMP" ; neither this process nor the uninstaller in the folders it removes
  ClearErrors
  ExecWait '"$Previous\uninstall.exe" /S /UPGRADE _?=$Previous' $0
  ${If} ${Errors}
  ${OrIf} $0 != 0
  ${OrIf} ${FileExists} "$Previous\taxiprog.exe"
    DetailPrint "Прежняя версия не удалена (код $0)"
    Call RestorePrevious
    Abort
  ${EndIf}
  ; Its own file and its folders it leaves to this installer.
  Delete "$Previous\uninstall.exe"
  Delete "${UNINSTALLER_COPY}"
  ${If} $Previous != $INSTDIR
    StrCpy $0 $Previous
    StrCpy $1 $PreviousCreated
    ${IfThen} $1 == "-" ${|} StrCpy $1 $Previous ${|}
    Call RemoveCreatedFolders
  ${EndIf}
FunctionEnd

; After a failure on the way: what this install put in is taken out again, and the installed
; version put back from its copy as it was. Nothing when the install is whole or never began.
Function RestorePrevious
  StrCmp $Replacing 1 +2
  Return
  StrCpy $Replacing ""
  SetOutPath "$TEMP"
  !insertmacro PROGRAM_FILES DELETE_PROGRAM_FILE
  Delete "$INSTDIR\uninstall.exe"
  !insertmacro PROGRAM_FOLDERS REMOVE_PROGRAM_FOLDER
  Delete "${START_MENU}\${SHORTCUT}"
  Delete "${START_MENU}\${TRACE_SHORTCUT}"
  Delete "${START_MENU}\${JOURNAL_SHORTCUT}"
  RMDir "${START_MENU}"
  DeleteRegKey HKCU "${UNINSTALL_KEY}"
  StrCpy $0 $INSTDIR
  StrCpy $1 $Created
  Call RemoveCreatedFolders
  ${If} $Backup == ""
    DetailPrint "Установка не завершена; её файлы удалены"
    MessageBox MB_OK|MB_ICONSTOP "Установка taxiprog не завершена; то, что успело установиться, удалено." /SD IDOK
    SetErrorLevel ${EXIT_NOT_DONE}
    Return
  ${EndIf}
  ClearErrors
  CreateDirectory "$Previous"
  CopyFiles /SILENT "$Backup\program\*.*" "$Previous"
  ${If} ${FileExists} "$Backup\menu\*.*"
    CreateDirectory "${START_MENU}"
    CopyFiles /SILENT "$Backup\menu\*.*" "${START_MENU}"
  ${EndIf}
  nsExec::Exec '"$SYSDIR\reg.exe" import "$Backup\entry.reg"'
  Pop $0
  ${IfThen} $0 != 0 ${|} SetErrors ${|}
  ${If} ${Errors}
    DetailPrint "Прежняя версия восстановлена не вся; её копия: $Backup"
    MessageBox MB_OK|MB_ICONSTOP "Установка taxiprog не завершена, и прежнюю версию не удалось вернуть целиком.$\n$\nЕё копия (папка программы, ярлыки и запись entry.reg) — в $Backup." /SD IDOK
    SetErrorLevel ${EXIT_NOT_RESTORED}
    Return
  ${EndIf}
  RMDir /r "$Backup"
  DetailPrint "Установка не завершена; прежняя версия восстановлена"
  MessageBox MB_OK|MB_ICONSTOP "Установка taxiprog не завершена.$\n$\nПрежняя версия восстановлена такой, какой была, и работает как прежде." /SD IDOK
  SetErrorLevel ${EXIT_NOT_DONE}
FunctionEnd

; A failure the installer tool itself stops at (a file it could not write out whole).
Function .onInstFailed
  Call RestorePrevious
FunctionEnd

Section
  Call FindPrevious
  StrCpy $0 $Previous
  Call WaitUntilReplaceable
  ${If} $INSTDIR != $Previous
    StrCpy $0 $INSTDIR
    Call WaitUntilReplaceable
  ${EndIf}
  StrCpy $Backup ""
  ${If} $Previous != ""
    Call KeepPrevious
  ${EndIf}

  StrCpy $Replacing 1
  ${If} $Previous != ""
    Call RemovePrevious
  ${EndIf}
  Call FindCreatedFolders

  ; A file that cannot be written is not asked about: it stops the install, which then puts back
  ; what was there.
  SetOverwrite try
  ClearErrors
  !include "${FILES}"
  File "/oname=$INSTDIR\uninstall.exe" "${UNINSTALLER}"
  ${If} ${Errors}
    DetailPrint "Установка не завершена: не все файлы записаны"
    Call RestorePrevious
    Abort
  ${EndIf}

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
  ; The journal's report: taxiprog-cli writes the last 90 days to a new file of the user's own in
  ; %TEMP% and opens it in the browser; its console only flashes by, minimised. Its arguments are
  ; fixed here.
  CreateShortcut "${START_MENU}\${JOURNAL_SHORTCUT}" "$INSTDIR\taxiprog-cli.exe" "journal report --open" \
    "$INSTDIR\taxiprog.exe" 0 SW_SHOWMINIMIZED "" "Отчет журнала работ за 90 дней, в браузере"

  ; The entry under Apps & features.
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayName" "taxiprog"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "Publisher" "${PUBLISHER}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\taxiprog.exe,0"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "${CREATED_FOLDER_VALUE}" "$Created"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr HKCU "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S _?=$INSTDIR'
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoRepair" 1
  ${If} ${Errors}
    DetailPrint "Установка не завершена: не все ярлыки и записи удалось сделать"
    Call RestorePrevious
    Abort
  ${EndIf}
  ${GetSize} "$INSTDIR" "/S=0K" $1 $2 $3
  IntFmt $1 "0x%08X" $1
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "EstimatedSize" $1

  StrCpy $Replacing ""
  ${If} $Backup != ""
    RMDir /r "$Backup"
  ${EndIf}
SectionEnd
