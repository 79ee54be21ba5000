; A real wizard installer, as products ship them: it asks for administrator
; rights, shows its licence, its folder and its progress pages, and records
; the product below HKEY_USERS\.DEFAULT. Built by the walk's test:
;   makensis -V2 -DPRODUCT_FILE=ABSOLUTE_PATH -DOUTFILE=ABSOLUTE_PATH wizard.nsi
; With -DCHECKBOX the licence page's button stays disabled until its user
; ticks the box: a page that needs its user. With -DRUN_PRODUCT it starts
; the product as it ends, as many installers offer to.
Unicode true
Name "Walk Test Product"
OutFile "${OUTFILE}"
RequestExecutionLevel admin
InstallDir "$PROGRAMFILES\Walk Test Product"
LicenseData "license.txt"
!ifdef CHECKBOX
LicenseForceSelection checkbox
!endif
Page license
Page directory
Page instfiles

Section
  SetOutPath "$INSTDIR"
  File "/oname=Example.exe" "${PRODUCT_FILE}"
  WriteRegStr HKU ".DEFAULT\Software\Walk Test\Wizard" "ProgramPath" "$INSTDIR\Example.exe"
!ifdef RUN_PRODUCT
  Exec '"$INSTDIR\Example.exe"'
!endif
SectionEnd
