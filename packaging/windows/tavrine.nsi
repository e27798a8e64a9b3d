; The Windows installer: the portable copy's files under Program Files, a Start-menu entry and an
; uninstaller. The installed copy is marked by Tavrine.installed, so it keeps its library in
; %APPDATA%\Tavrine, which the uninstaller leaves alone.
;
;   makensis -DVERSION=<version> -DSOURCE=<unpacked portable copy> -DOUTFILE=<setup.exe> tavrine.nsi
; A 64-bit installer for a 64-bit program: it writes the 64-bit Program Files and registry, and
; 32-bit Windows refuses it as it would the program.
Target amd64-unicode
!include "MUI2.nsh"

Name "Tavrine ${VERSION}"
OutFile "${OUTFILE}"
InstallDir "$PROGRAMFILES64\Tavrine"
RequestExecutionLevel admin
SetCompressor /SOLID lzma

!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Tavrine"

!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "SimpChinese"

Section "Tavrine"
  SetOutPath "$INSTDIR"
  File /r "${SOURCE}\*.*"
  FileOpen $0 "$INSTDIR\Tavrine.installed" w
  FileWrite $0 "Installed by the setup program: the library lives in %APPDATA%\Tavrine.$\r$\n"
  FileClose $0
  WriteUninstaller "$INSTDIR\uninstall.exe"
  SetShellVarContext all
  CreateDirectory "$SMPROGRAMS\Tavrine"
  CreateShortcut "$SMPROGRAMS\Tavrine\Tavrine.lnk" "$INSTDIR\tavrine.exe"
  CreateShortcut "$SMPROGRAMS\Tavrine\卸载 Tavrine.lnk" "$INSTDIR\uninstall.exe"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "Tavrine ${VERSION}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\tavrine.exe"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr HKLM "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1
SectionEnd

; Only what the installer put there: the user's library in %APPDATA%\Tavrine stays.
Section "Uninstall"
  SetShellVarContext all
  Delete "$SMPROGRAMS\Tavrine\Tavrine.lnk"
  Delete "$SMPROGRAMS\Tavrine\卸载 Tavrine.lnk"
  RMDir "$SMPROGRAMS\Tavrine"
  !include "${FILELIST}"
  Delete "$INSTDIR\Tavrine.installed"
  Delete "$INSTDIR\uninstall.exe"
  RMDir "$INSTDIR"
  DeleteRegKey HKLM "${UNINSTALL_KEY}"
SectionEnd
