; The Windows installer: quelvora.exe, quelvora-cli.exe, the notes for the
; person who installs it (LEIA-ME.txt) and the licence (LICENCA.txt), both
; UTF-8 with a byte-order mark, a Start-menu entry and an uninstaller; for
; the current user or for every user of the machine (/CurrentUser,
; /AllUsers, or the page that asks). Made by makensis with the files' paths given as defines:
;   makensis -DVERSION=1.0 -DWINDOW=quelvora.exe -DCLI=quelvora-cli.exe
;            -DREADME=LEIA-ME.txt -DLICENCE=LICENCA.txt -DOUTFILE=setup.exe quelvora.nsi
; (packaging/windows/CMakeLists.txt gives them, from a Release build).
; A 64-bit installer for the 64-bit programs (it runs under a wine without
; 32-bit support, too).
Target amd64-unicode
SetCompressor /SOLID lzma

!define PRODUCT "Quelvora"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Quelvora"

!define MULTIUSER_EXECUTIONLEVEL Highest
!define MULTIUSER_MUI
!define MULTIUSER_INSTALLMODE_COMMANDLINE
!define MULTIUSER_INSTALLMODE_INSTDIR "${PRODUCT}"
!define MULTIUSER_INSTALLMODE_DEFAULT_CURRENTUSER
!define MULTIUSER_USE_PROGRAMFILES64
!include MultiUser.nsh
!include MUI2.nsh
!include LogicLib.nsh

Name "${PRODUCT} ${VERSION}"
OutFile "${OUTFILE}"
BrandingText "${PRODUCT} ${VERSION}"

!insertmacro MUI_PAGE_LICENSE "${LICENCE}"
!insertmacro MULTIUSER_PAGE_INSTALLMODE
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "PortugueseBR"

Function .onInit
  !insertmacro MULTIUSER_INIT
FunctionEnd

Function un.onInit
  !insertmacro MULTIUSER_UNINIT
FunctionEnd

; The programs need the Firebird client library, beside them or installed
; (the Firebird installer puts fbclient.dll in the system folder); it is not
; shipped here, since its version goes with the server's.
Function CheckFirebirdClient
  ${If} ${FileExists} "$INSTDIR\fbclient.dll"
  ${OrIf} ${FileExists} "$SYSDIR\fbclient.dll"
    Return
  ${EndIf}
  SearchPath $0 "fbclient.dll"
  ${If} $0 == ""
    MessageBox MB_OK|MB_ICONEXCLAMATION "Nenhuma biblioteca cliente do Firebird (fbclient.dll) foi encontrada.$\r$\n$\r$\nO Quelvora precisa dela para abrir os bancos de dados: instale o cliente do Firebird, ou copie o fbclient.dll para $INSTDIR." /SD IDOK
  ${EndIf}
FunctionEnd

Section "Quelvora"
  SetOutPath "$INSTDIR"
  File "/oname=quelvora.exe" "${WINDOW}"
  File "/oname=quelvora-cli.exe" "${CLI}"
  File "/oname=LEIA-ME.txt" "${README}"
  File "/oname=guia.md" "${GUIDE}"
  File "/oname=LICENCA.txt" "${LICENCE}"
  WriteUninstaller "$INSTDIR\desinstalar.exe"
  CreateShortCut "$SMPROGRAMS\${PRODUCT}.lnk" "$INSTDIR\quelvora.exe"

  WriteRegStr SHCTX "${UNINSTALL_KEY}" "DisplayName" "${PRODUCT}"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "Publisher" "Vexamira Softwares"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\quelvora.exe"
  ; The uninstaller comes back to the same mode (per user or per machine).
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\desinstalar.exe" /$MultiUser.InstallMode'
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\desinstalar.exe" /$MultiUser.InstallMode /S'
  WriteRegDWORD SHCTX "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD SHCTX "${UNINSTALL_KEY}" "NoRepair" 1

  Call CheckFirebirdClient
SectionEnd

Section "Uninstall"
  Delete "$SMPROGRAMS\${PRODUCT}.lnk"
  Delete "$INSTDIR\quelvora.exe"
  Delete "$INSTDIR\quelvora-cli.exe"
  Delete "$INSTDIR\LEIA-ME.txt"
  Delete "$INSTDIR\guia.md"
  Delete "$INSTDIR\LICENCA.txt"
  Delete "$INSTDIR\desinstalar.exe"
  ; Only when empty: a fbclient.dll or files the person put there stay.
  RMDir "$INSTDIR"
  DeleteRegKey SHCTX "${UNINSTALL_KEY}"
SectionEnd
