; taxiprog's uninstaller, uninstall.exe, made by scripts/windows-installer with makensis before the
; installer, which carries it as one of its files:
;   makensis -INPUTCHARSET UTF8 -DPROJECT=installer.nsh -DPROGRAM_FILES=program-files.nsh
;            -DUNINSTALLER=uninstall.exe -DOUTFILE=carrier.exe uninstaller.nsi
; It is made on its own so that it has a version record of its own, «Удаление taxiprog»: the
; installer tool gives an uninstaller the version record of the installer it is made with, so this
; script's installer (OUTFILE, which nothing runs) carries that record, and its uninstaller is
; copied out to UNINSTALLER as it is made.
;
; It takes away the program's files, its folders when they are empty and the installer made them,
; the shortcuts and the entry under Apps & features, and nothing of the operator's. It first makes
; sure that no taxiprog.exe or taxiprog-cli.exe of the install runs, so it never removes half a
; program. /S uninstalls silently. Run in place, as the entry's quiet uninstall string runs it
; ("…\uninstall.exe" /S _?=FOLDER), its exit code is the uninstall's own, and a copy of it removes
; its own file and the folders a moment after it ends; started otherwise it continues from a copy
; of itself in %TEMP% and returns 0 at once, as every uninstaller made with the tool does. /UPGRADE
; (from a newer installer) leaves its own file and the folders to the installer.

!include "${PROJECT}"
!include "${PROGRAM_FILES}"
!include "${__FILEDIR__}\common.nsh"

Name "taxiprog"
Caption "Удаление taxiprog ${VERSION}"
UninstallCaption "Удаление taxiprog ${VERSION}"
BrandingText "taxiprog ${VERSION}"
OutFile "${OUTFILE}"
SetCompressor /SOLID lzma
!uninstfinalize 'cp "%1" "${UNINSTALLER}"'

!define MUI_CUSTOMFUNCTION_UNGUIINIT un.PicturesForTheScreen
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "Russian"

VIProductVersion "${VERSION}.0.0"
VIFileVersion "${VERSION}.0.0"
VIAddVersionKey /LANG=${LANG_RUSSIAN} "ProductName" "taxiprog"
VIAddVersionKey /LANG=${LANG_RUSSIAN} "FileDescription" "Удаление taxiprog ${VERSION} — программирования таксометров «Ловента-7Н»"
VIAddVersionKey /LANG=${LANG_RUSSIAN} "CompanyName" "${PUBLISHER}"
VIAddVersionKey /LANG=${LANG_RUSSIAN} "LegalCopyright" "© ${PUBLISHER}"
VIAddVersionKey /LANG=${LANG_RUSSIAN} "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=${LANG_RUSSIAN} "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=${LANG_RUSSIAN} "OriginalFilename" "uninstall.exe"

; Makes the uninstaller; the installer it comes with is never run.
Section
  WriteUninstaller "$TEMP\taxiprog-uninstall-unused.exe"
SectionEnd

!insertmacro PICTURES_FUNCTIONS un. ""
!insertmacro WAIT_UNTIL_REPLACEABLE_FUNCTION un. "удалить"
!insertmacro REMOVE_CREATED_FOLDERS_FUNCTION un.

Function un.onInit
  SetShellVarContext current
  ${GetParameters} $R0
  ClearErrors
  ${GetOptions} $R0 "/AFTER=" $R1
  ${IfNot} ${Errors}
    Call un.FinishAfter
  ${EndIf}
FunctionEnd

; Run in place, the uninstaller cannot delete the file it runs from (Windows lets no running
; program's file go, and the installer tool keeps it open besides), so a copy of it in %TEMP% does
; that once the uninstaller has ended, with the folders it made: here the copy, started with
; /AFTER=the uninstaller's process id and /CREATED=its outermost folder.
Function un.FinishAfter
  System::Call 'kernel32::OpenProcess(i 0x00100000, i 0, i $R1) p .r0' ; SYNCHRONIZE
  ${If} $0 != 0
    System::Call 'kernel32::WaitForSingleObject(p r0, i 60000) i'
    System::Call 'kernel32::CloseHandle(p r0)'
  ${EndIf}
  Delete "$INSTDIR\uninstall.exe"
  ${GetOptions} $R0 "/CREATED=" $1
  StrCpy $0 $INSTDIR
  Call un.RemoveCreatedFolders
  Quit
FunctionEnd

; The uninstaller's own file and the folders the installer made ($R0). Run by a newer installer
; (/UPGRADE) it leaves both to it, which puts its own in their place.
Function un.RemoveOwnFile
  ${GetParameters} $R1
  ClearErrors
  ${GetOptions} $R1 "/UPGRADE" $R2
  ${IfNot} ${Errors}
    Return
  ${EndIf}
  ${If} $EXEDIR == $INSTDIR
    Delete "${UNINSTALLER_COPY}"
    ClearErrors
    CopyFiles /SILENT "$EXEPATH" "${UNINSTALLER_COPY}"
    System::Call 'kernel32::GetCurrentProcessId() i .r0'
    ${IfNot} ${Errors}
      Exec '"${UNINSTALLER_COPY}" /S /AFTER=$0 /CREATED="$R0" _?=$INSTDIR'
    ${EndIf}
    ${If} ${Errors}
      DetailPrint "Остаётся $INSTDIR\uninstall.exe: удалите эту папку сами"
    ${EndIf}
    Return
  ${EndIf}
  Delete "$INSTDIR\uninstall.exe"
  StrCpy $0 $INSTDIR
  StrCpy $1 $R0
  Call un.RemoveCreatedFolders
FunctionEnd

Section "Uninstall"
  SetOutPath "$TEMP" ; out of the folders it removes
  StrCpy $0 $INSTDIR
  Call un.WaitUntilReplaceable

  ; The folders the installer made; an install that kept no record of them made the program's own.
  ClearErrors
  ReadRegStr $R0 HKCU "${UNINSTALL_KEY}" "${CREATED_FOLDER_VALUE}"
  ${If} ${Errors}
    StrCpy $R0 $INSTDIR
  ${EndIf}

  ; Each file the installer put there; one that cannot go now was taken by a program started
  ; since the check. Then the entry and the shortcuts stay, so the uninstall can be run again.
  ClearErrors
  !insertmacro PROGRAM_FILES DELETE_PROGRAM_FILE
  ${If} ${Errors}
    DetailPrint "Не все файлы удалены: taxiprog запущена снова?"
    MessageBox MB_OK|MB_ICONSTOP "Удалены не все файлы taxiprog из $INSTDIR: похоже, программу запустили снова.$\n$\nЗакройте её и запустите удаление ещё раз." /SD IDOK
    SetErrorLevel ${EXIT_NOT_DONE}
    Abort
  ${EndIf}
  !insertmacro PROGRAM_FOLDERS REMOVE_PROGRAM_FOLDER
  ; Whatever else is in the program's folder stays, and with it the folder; the operator's folder
  ; is never touched.
  Call un.RemoveOwnFile

  Delete "${START_MENU}\${SHORTCUT}"
  Delete "${START_MENU}\${TRACE_SHORTCUT}"
  Delete "${START_MENU}\${JOURNAL_SHORTCUT}"
  RMDir "${START_MENU}"
  DeleteRegKey HKCU "${UNINSTALL_KEY}"
SectionEnd
