# The Windows release package: a ZIP holding both executables and both
# READMEs, and executables that need no DLL beyond the system's.
source "$(dirname "$0")/../step-env.sh"
cmake --preset windows >/dev/null
cmake --build build/windows -j"$Q418_JOBS" --target package >/dev/null
zip=$(ls -t build/windows/package/q418-*-win64.zip | head -1)
listing=$(unzip -Z1 "$zip")
for f in q418.exe q418-cli.exe README.md README.ja.md; do
  if ! grep -q "/$f\$" <<<"$listing"; then
    echo "package: $f missing from $zip" >&2
    exit 1
  fi
done
system_dlls='^(KERNEL32|USER32|GDI32|COMCTL32|COMDLG32|SHELL32|ADVAPI32|OLE32|OLEAUT32|UXTHEME|SHLWAPI|IMM32|msvcrt|api-ms-win-[a-z0-9-]+)\.dll$'
for exe in build/windows/app/q418-cli.exe build/windows/app/win/q418.exe; do
  [ -f "$exe" ] || continue
  bad=$(x86_64-w64-mingw32-objdump -p "$exe" | sed -n 's/^\s*DLL Name: //p' | grep -viE "$system_dlls" || true)
  if [ -n "$bad" ]; then
    echo "package: $exe imports non-system DLLs: $bad" >&2
    exit 1
  fi
done
echo "package: $zip"
