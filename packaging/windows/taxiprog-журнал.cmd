@echo off
rem taxiprog with its line trace, for support: starts taxiprog.exe from this file's folder, in
rem the folder this is started in (from Explorer this file's own, from the Start-menu shortcut
rem Documents\taxiprog), with TAXIPROG_TRACE naming a new file on the desktop,
rem taxiprog-trace-YYYYMMDD-HHMMSS.txt. Only ASCII here: cmd reads this file in the console's
rem code page, whatever it is.
setlocal
rem The names below may hold any letter: read them in UTF-8, and give the console its own
rem code page back at the end.
set "console="
for /f "tokens=2 delims=:." %%c in ('chcp') do set "console=%%c"
chcp 65001 >nul 2>&1

rem The desktop folder and the local time, from PowerShell, which every Windows 10 and 11 has.
set "TAXIPROG_TRACE="
for /f "usebackq delims=" %%f in (`powershell -NoProfile -NonInteractive -Command "[Environment]::GetFolderPath('Desktop') + '\taxiprog-trace-' + (Get-Date -Format 'yyyyMMdd-HHmmss') + '.txt'" 2^>nul`) do set "TAXIPROG_TRACE=%%f"
if defined TAXIPROG_TRACE goto start

rem Where PowerShell is not to be had: the desktop as the user's shell folders name it, the
rem time from WMI.
set "desktop="
for /f "tokens=2,*" %%a in ('reg query "HKCU\Software\Microsoft\Windows\CurrentVersion\Explorer\User Shell Folders" /v Desktop 2^>nul ^| find "REG_"') do set "desktop=%%b"
if defined desktop call set "desktop=%desktop%"
if not defined desktop set "desktop=%USERPROFILE%\Desktop"
set "now="
for /f "skip=1 tokens=1 delims=." %%t in ('wmic os get LocalDateTime 2^>nul') do if not defined now set "now=%%t"
set "stamp="
if defined now set "stamp=-%now:~0,8%-%now:~8,6%"
set "TAXIPROG_TRACE=%desktop%\taxiprog-trace%stamp%.txt"

:start
if defined console chcp %console% >nul 2>&1
start "" "%~dp0taxiprog.exe"
