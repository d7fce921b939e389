; What taxiprog's installer (taxiprog.nsi) and its uninstaller (uninstaller.nsi) share: their
; settings, the names of what they install, their exit codes, their pictures, and the functions
; that find a running program and remove the folders an install made. Each script defines its
; functions with these macros, the uninstaller's named un.*, as the installer tool wants them.

Unicode true
Target amd64-unicode
ManifestDPIAware true
RequestExecutionLevel user

!include MUI2.nsh
!include LogicLib.nsh
!include FileFunc.nsh
!include nsDialogs.nsh
!include WinMessages.nsh

!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\taxiprog"
; Under the Uninstall key: the outermost folder the installer made for the program's folder (the
; program's folder itself, or a folder above it), "" when it made none. The uninstaller removes
; the folders from the program's up to that one, each only once it is empty.
!define CREATED_FOLDER_VALUE "CreatedFolder"
!define START_MENU "$SMPROGRAMS\taxiprog"
!define SHORTCUT "taxiprog.lnk"
!define TRACE_SHORTCUT "taxiprog (журнал обмена).lnk"
; The workshop journal's report of the last 90 days, opened in the browser.
!define JOURNAL_SHORTCUT "Журнал работ.lnk"
; The folder of the operator's files: the working file dRk.cfG and the settings files.
!define OPERATORS_FOLDER "$DOCUMENTS\taxiprog"
; The copy of itself that an uninstaller run in place (the quiet uninstall string's way) leaves to
; remove its file once it has ended; the next install or uninstall deletes it.
!define UNINSTALLER_COPY "$TEMP\taxiprog-uninstall.exe"

; The exit codes besides the installer tool's own (0 done, 1 cancelled by the operator on a page,
; 2 stopped by the script otherwise); docs/windows.md tells them.
!define EXIT_RUNNING 3        ; a program of the install runs: nothing was changed
!define EXIT_NOT_DONE 4       ; not installed or not removed; what was there before is as it was
!define EXIT_NOT_RESTORED 5   ; not installed, and the previous version could not all be put back

!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
!define MUI_HEADERIMAGE
!define MUI_HEADERIMAGE_RIGHT
!define MUI_HEADERIMAGE_BITMAP "${PICTURES}\header-96.bmp"
!define MUI_WELCOMEFINISHPAGE_BITMAP "${PICTURES}\sidebar-96.bmp"

; The pictures: each made for the screen's DPI (chosen here in place of the 96-DPI ones the pages
; were set up with) and put unscaled in the middle of its control, the rest of the control filled
; with the picture's top-left colour. The controls' sizes follow the dialog font, which differs
; between systems; so a picture is never stretched to them, which would blur or squeeze it.
; SIDEBAR is "" where there is no welcome or finish page (the uninstaller).
!macro PICTURES_AT DPI SIDEBAR
  !if "${SIDEBAR}" != ""
    File "/oname=$PLUGINSDIR\modern-wizard.bmp" "${PICTURES}\sidebar-${DPI}.bmp"
  !endif
  File "/oname=$PLUGINSDIR\modern-header.bmp" "${PICTURES}\header-${DPI}.bmp"
!macroend

!macro PICTURES_FUNCTIONS UN SIDEBAR
; $0: a picture control; $1: a BMP file. Shows the picture in the middle of the control, unscaled,
; on a bitmap of the control's own size filled with the picture's top-left colour, and frees the
; bitmap the control showed before; $1 is then the bitmap shown.
Function ${UN}ShowUnscaled
  System::Store "S"
  System::Call '*(i, i, i, i) p .R0'
  System::Call 'user32::GetClientRect(p r0, p R0)'
  System::Call '*$R0(i, i, i .R1, i .R2)'
  System::Call 'user32::LoadImage(p 0, t r1, i ${IMAGE_BITMAP}, i 0, i 0, i ${LR_LOADFROMFILE}) p .R3'
  System::Call '*(i, i, i, i, &i2, &i2, p) p .R4' ; BITMAP
  System::Call 'gdi32::GetObject(p R3, i 32, p R4)'
  System::Call '*$R4(i, i .R5, i .R6)'
  System::Call 'user32::GetDC(p 0) p .R7'
  System::Call 'gdi32::CreateCompatibleDC(p R7) p .R8'
  System::Call 'gdi32::SelectObject(p R8, p R3)'
  System::Call 'gdi32::CreateCompatibleDC(p R7) p .R9'
  System::Call 'gdi32::CreateCompatibleBitmap(p R7, i R1, i R2) p .r2'
  System::Call 'gdi32::SelectObject(p R9, p r2) p .r3'
  System::Call 'gdi32::GetPixel(p R8, i 0, i 0) i .r4'
  System::Call 'gdi32::CreateSolidBrush(i r4) p .r4'
  System::Call 'user32::FillRect(p R9, p R0, p r4)'
  System::Call 'gdi32::DeleteObject(p r4)'
  IntOp $5 $R1 - $R5
  IntOp $5 $5 / 2
  IntOp $6 $R2 - $R6
  IntOp $6 $6 / 2
  System::Call 'gdi32::BitBlt(p R9, i r5, i r6, i R5, i R6, p R8, i 0, i 0, i 0x00CC0020)' ; SRCCOPY
  System::Call 'gdi32::SelectObject(p R9, p r3)'
  System::Call 'gdi32::DeleteDC(p R9)'
  System::Call 'gdi32::DeleteDC(p R8)'
  System::Call 'user32::ReleaseDC(p 0, p R7)'
  System::Call 'gdi32::DeleteObject(p R3)'
  System::Free $R0
  System::Free $R4
  SendMessage $0 ${STM_SETIMAGE} ${IMAGE_BITMAP} $2 $3
  System::Call 'gdi32::DeleteObject(p r3)'
  Push $2
  System::Store "L"
  Pop $1
FunctionEnd

; At the start: the screen's pictures, and the header's shown.
Function ${UN}PicturesForTheScreen
  Push $0
  Push $1
  System::Call 'user32::GetDC(p 0) p .r1'
  System::Call 'gdi32::GetDeviceCaps(p r1, i 90) i .r0' ; LOGPIXELSY
  System::Call 'user32::ReleaseDC(p 0, p r1)'
  ${If} $0 >= 168
    !insertmacro PICTURES_AT 192 "${SIDEBAR}"
  ${ElseIf} $0 >= 132
    !insertmacro PICTURES_AT 144 "${SIDEBAR}"
  ${ElseIf} $0 >= 108
    !insertmacro PICTURES_AT 120 "${SIDEBAR}"
  ${EndIf}
  GetDlgItem $0 $HWNDPARENT 1046 ; the header's picture
  StrCpy $1 "$PLUGINSDIR\modern-header.bmp"
  Call ${UN}ShowUnscaled
  Pop $1
  Pop $0
FunctionEnd
!macroend

; One file of the program's folder $R9, unless a busy one was found ($R7): busy when it is there
; but cannot be opened for writing. Windows refuses that for an executable or a DLL that a
; running program has loaded, so it is how a running taxiprog.exe or taxiprog-cli.exe of this
; folder shows, whichever version it is; a folder in a file's place is no program's and is left
; to the install itself. Opening it so changes nothing in it.
!macro REPLACEABLE_FILE FILE
  ${If} $R7 == ""
  ${AndIf} ${FileExists} "$R9\${FILE}"
  ${AndIfNot} ${FileExists} "$R9\${FILE}\*.*"
    ClearErrors
    FileOpen $R8 "$R9\${FILE}" a
    ${If} ${Errors}
      StrCpy $R7 "$R9\${FILE}"
    ${Else}
      FileClose $R8
    ${EndIf}
  ${EndIf}
!macroend

; $0: the folder of an installed program, or "". Returns once every file of the program there
; can be replaced or removed. Until then it asks the operator to close the program, with Retry
; and Cancel; on Cancel, and under /S at once, it ends the run with EXIT_RUNNING, nothing changed.
; VERB says what the run would do to the file.
!macro WAIT_UNTIL_REPLACEABLE_FUNCTION UN VERB
Function ${UN}WaitUntilReplaceable
  StrCmp $0 "" done
  Push $R7
  Push $R8
  Push $R9
  StrCpy $R9 $0
  check:
    StrCpy $R7 ""
    !insertmacro PROGRAM_FILES REPLACEABLE_FILE
    !if "${UN}" == ""
      ; The uninstaller that an install replaces (the uninstaller itself runs from its own).
      !insertmacro REPLACEABLE_FILE "uninstall.exe"
    !endif
    StrCmp $R7 "" replaceable
    DetailPrint "Занят файл $R7"
    MessageBox MB_RETRYCANCEL|MB_ICONEXCLAMATION \
      "Нельзя ${VERB} файл$\n$R7:$\nего держит запущенная taxiprog или taxiprog-cli из этой папки.$\n$\nЗакройте taxiprog и нажмите «Повтор»." \
      /SD IDCANCEL IDRETRY check
    DetailPrint "Ничего не изменено: taxiprog запущена из $R9"
    SetErrorLevel ${EXIT_RUNNING}
    Abort
  replaceable:
  Pop $R9
  Pop $R8
  Pop $R7
  done:
FunctionEnd
!macroend

; $0: the program's folder; $1: the outermost folder the installer made for it, "" for none.
; Removes $0 and each folder above it up to $1, each only once it is empty, and stops at the
; first that is not, or at any that lies outside $1.
!macro REMOVE_CREATED_FOLDERS_FUNCTION UN
Function ${UN}RemoveCreatedFolders
  StrCmp $1 "" done
  Push $R0
  Push $R1
  Push $R2
  StrCpy $R0 $0
  StrLen $R1 $1
  ${Do}
    StrCpy $R2 $R0 $R1
    ${IfThen} $R2 != $1 ${|} ${Break} ${|}
    StrCpy $R2 $R0 1 $R1
    ${If} $R2 != ""
    ${AndIf} $R2 != "\"
      ${Break}
    ${EndIf}
    RMDir $R0
    ${IfThen} ${FileExists} "$R0\*.*" ${|} ${Break} ${|}
    ${IfThen} $R0 == $1 ${|} ${Break} ${|}
    ${GetParent} $R0 $R0
  ${Loop}
  Pop $R2
  Pop $R1
  Pop $R0
  done:
FunctionEnd
!macroend

; Each file of the program's folder and each of its folders, deepest first, removed from $INSTDIR.
!macro DELETE_PROGRAM_FILE FILE
  Delete "$INSTDIR\${FILE}"
!macroend
!macro REMOVE_PROGRAM_FOLDER FOLDER
  RMDir "$INSTDIR\${FOLDER}"
!macroend
