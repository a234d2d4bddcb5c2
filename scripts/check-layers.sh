#!/usr/bin/env bash
# The core/UI wall: a <module>_core library holds no widget, so no file under
# src/<module>/core includes a header of QtGui, QtWidgets, QtPrintSupport or
# QtCharts. (The build target check_layers also links every core library alone.)
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
cd "$here"
pattern='^[[:space:]]*#[[:space:]]*include[[:space:]]*[<"](Qt(Gui|Widgets|PrintSupport|Charts|OpenGL|Svg)/|Q(Widget|Application|GuiApplication|MessageBox|Dialog|Color|Font|FontMetrics|Image|Pixmap|Icon|Painter|TextDocument|PrintDialog|Printer|Action|Menu|KeySequence|Clipboard|Screen|Window|AbstractItemView|TableView|LineEdit|PushButton|Label|Layout|BoxLayout|VBoxLayout|HBoxLayout|GridLayout|FormLayout|ComboBox|CheckBox)>)'
found=$(grep -rnE "$pattern" src/*/core --include='*.h' --include='*.cpp' || true)
if [ -n "$found" ]; then
  echo "A core library may use QtCore and QtSql only; these files include user-interface headers:" >&2
  echo "$found" >&2
  exit 1
fi
echo "check-layers: no user-interface include in src/*/core"
