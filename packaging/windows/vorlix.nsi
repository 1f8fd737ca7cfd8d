; The Windows installer: a per-user install (no administrator) of what the
; zip holds. makensis is given VERSION, STAGE (the installed tree), ICON,
; OUTFILE and FILES: the uninstaller's list of that tree and its size, made
; from it by cmake/nsis-files.cmake.
Unicode true
Target amd64-unicode
SetCompressor /SOLID lzma
ManifestDPIAware true

!include "MUI2.nsh"
!include "${FILES}"

!define APP "Vorlix"
!define PROGID "Vorlix.RtsBank"
!define CLASSES "Software\Classes"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Vorlix"

Name "${APP} ${VERSION}"
OutFile "${OUTFILE}"
RequestExecutionLevel user
InstallDir "$LOCALAPPDATA\Programs\Vorlix"
InstallDirRegKey HKCU "${UNINSTALL_KEY}" "InstallLocation"

VIProductVersion "${VERSION}.0"
VIAddVersionKey "ProductName" "${APP}"
VIAddVersionKey "ProductVersion" "${VERSION}"
VIAddVersionKey "FileVersion" "${VERSION}"
VIAddVersionKey "FileDescription" "Vorlix ${VERSION} setup"
VIAddVersionKey "CompanyName" "The Vorlix developers"
VIAddVersionKey "LegalCopyright" "Copyright (c) 2026 The Vorlix developers, MIT licence"

; A file that cannot be replaced stops the install rather than being skipped.
AllowSkipFiles off

; Windows replaces no program that runs, nor deletes it: an install or
; uninstall then would leave the old files and still say it succeeded.
!macro RefuseWhileRunning EXE ID
  retry_${ID}:
  IfFileExists "$INSTDIR\${EXE}" 0 free_${ID}
  ClearErrors
  FileOpen $0 "$INSTDIR\${EXE}" a
  IfErrors 0 open_${ID}
    MessageBox MB_RETRYCANCEL|MB_ICONEXCLAMATION "${EXE} is running. Close it, then press Retry." \
      /SD IDCANCEL IDRETRY retry_${ID}
    Abort "${EXE} is running"
  open_${ID}:
  FileClose $0
  free_${ID}:
!macroend

!macro RefuseWhileAnyRuns
  !insertmacro RefuseWhileRunning "vorlix.exe" window
  !insertmacro RefuseWhileRunning "vorlix-rts.exe" rts
  !insertmacro RefuseWhileRunning "Voc2wav.exe" converter
!macroend

!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
!insertmacro MUI_PAGE_LICENSE "${STAGE}/LICENSE.txt"
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
; Started from the finish page as from the shortcut, in Documents\Vorlix:
; a bank created then must not land among the programs.
!define MUI_FINISHPAGE_RUN
!define MUI_FINISHPAGE_RUN_TEXT "Start Vorlix"
!define MUI_FINISHPAGE_RUN_FUNCTION StartVorlix
!define MUI_FINISHPAGE_SHOWREADME "$INSTDIR\README.txt"
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "English"

Function .onInit
  SetShellVarContext current
FunctionEnd

Function StartVorlix
  SetOutPath "$DOCUMENTS\Vorlix"
  Exec '"$INSTDIR\vorlix.exe"'
  SetOutPath "$INSTDIR"
FunctionEnd

Function un.onInit
  SetShellVarContext current
FunctionEnd

Section "Vorlix"
  !insertmacro RefuseWhileAnyRuns
  SetOutPath "$INSTDIR"
  File /r "${STAGE}/*.*"
  WriteUninstaller "$INSTDIR\Uninstall.exe"

  ; New banks are written to the start folder: the shortcut starts in one of
  ; the user's own.
  CreateDirectory "$DOCUMENTS\Vorlix"
  SetOutPath "$DOCUMENTS\Vorlix"
  CreateShortcut "$SMPROGRAMS\Vorlix.lnk" "$INSTDIR\vorlix.exe" "" "$INSTDIR\vorlix.exe" 0 \
    SW_SHOWNORMAL "" "Build RTS sound banks for Duke Nukem 3D"
  SetOutPath "$INSTDIR"

  ; The bank file type, for this user alone. Another program's claim on .rts
  ; is kept aside for the uninstaller to give back.
  ReadRegStr $0 HKCU "${CLASSES}\.rts" ""
  StrCmp $0 "${PROGID}" claimed
  StrCmp $0 "" claimed
    WriteRegStr HKCU "${CLASSES}\.rts" "${PROGID}.Previous" $0
  claimed:
  WriteRegStr HKCU "${CLASSES}\.rts" "" "${PROGID}"
  WriteRegStr HKCU "${CLASSES}\.rts\OpenWithProgids" "${PROGID}" ""
  WriteRegStr HKCU "${CLASSES}\${PROGID}" "" "RTS sound bank"
  WriteRegStr HKCU "${CLASSES}\${PROGID}\DefaultIcon" "" "$INSTDIR\vorlix.exe,0"
  WriteRegStr HKCU "${CLASSES}\${PROGID}\shell" "" "open"
  WriteRegStr HKCU "${CLASSES}\${PROGID}\shell\open" "" "Open with Vorlix"
  WriteRegStr HKCU "${CLASSES}\${PROGID}\shell\open\command" "" '"$INSTDIR\vorlix.exe" "%1"'

  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayName" "${APP}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\vorlix.exe,0"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "Publisher" "The Vorlix developers"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\Uninstall.exe"'
  WriteRegStr HKCU "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\Uninstall.exe" /S'
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoRepair" 1
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "EstimatedSize" ${SIZE_KB}

  ; SHCNE_ASSOCCHANGED: Explorer shows the new file type at once.
  System::Call 'shell32::SHChangeNotify(i 0x08000000, i 0, p 0, p 0)'
SectionEnd

Section "Uninstall"
  !insertmacro RefuseWhileAnyRuns
  Delete "$SMPROGRAMS\Vorlix.lnk"

  ; The file type goes; another program's claim on .rts stays, or comes back
  ; if the install took it.
  ReadRegStr $0 HKCU "${CLASSES}\.rts" ""
  ReadRegStr $1 HKCU "${CLASSES}\.rts" "${PROGID}.Previous"
  StrCmp $0 "${PROGID}" 0 given_back
  StrCmp $1 "" 0 +3
    DeleteRegValue HKCU "${CLASSES}\.rts" ""
    Goto given_back
    WriteRegStr HKCU "${CLASSES}\.rts" "" $1
  given_back:
  DeleteRegValue HKCU "${CLASSES}\.rts" "${PROGID}.Previous"
  DeleteRegValue HKCU "${CLASSES}\.rts\OpenWithProgids" "${PROGID}"
  DeleteRegKey /ifempty HKCU "${CLASSES}\.rts\OpenWithProgids"
  DeleteRegKey /ifempty HKCU "${CLASSES}\.rts"
  DeleteRegKey HKCU "${CLASSES}\${PROGID}"
  DeleteRegKey HKCU "${UNINSTALL_KEY}"

  ; Only what was installed: anything else in the folder stays, and so does
  ; the folder then.
  !insertmacro RemoveInstalledFiles
  Delete "$INSTDIR\Uninstall.exe"
  RMDir "$INSTDIR"

  ; The user's banks and settings stay; the start folder goes only when empty.
  RMDir "$DOCUMENTS\Vorlix"

  System::Call 'shell32::SHChangeNotify(i 0x08000000, i 0, p 0, p 0)'
SectionEnd
