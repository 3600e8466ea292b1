#!/usr/bin/env bash
# Makes a class of 60 learners for the square task of the run directory's 评分示例 folder,
# with the mistakes a real class makes: wrong turns, a square a little too large, script
# errors, endless loops, a wrong console text, blank lines at the end, a flood of output,
# reaches outside the folder, a learner handed in as a link and one with a video beside
# the script. Grade it and look at the report:
#   tests/grader/make_class.sh /tmp/class
#   build/bin/tavrel-grade --task /tmp/class/正方形 --out /tmp/class/out /tmp/class/学生
# The task is the sample's with picture_match=shape, so the larger square passes.
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
sample="${SAMPLE:-$root/build/bin/评分示例}"
[ -d "$sample/正方形" ] || { echo "the sample $sample is missing: build first (scripts/build.sh)" >&2; exit 2; }
out="${1:?usage: make_class.sh FOLDER}"
rm -rf "$out"
mkdir -p "$out/学生"
cp -r "$sample/正方形" "$out/正方形"
printf 'picture_match=shape\n' >> "$out/正方形/task.ini"

# A square script: $1 the turn, $2 what is added to the side, $3 lines before the
# drawing, $4 lines after it.
square() {
  cat <<SCRIPT
边长=""
输入框("边长？","","100",边长,2)
$3
控台输出("开始画正方形")
画笔颜色(取颜色值(255,0,0))
画笔尺寸(3)
次数=0
循环(次数<4)
    前进(边长$2)
    右转($1)
    次数=次数+1
循环尾()
控台输出("边长 " \$ 边长 \$ " 的正方形画好了")
$4
SCRIPT
}

surnames=(王 李 张 刘 陈 杨 黄 赵 吴 周 徐 孙 马 朱 胡 郭 何 高 林 罗)
given=(小明 华 伟 芳 娜 敏 静 丽 强 磊 军 洋 勇 艳 杰 娟 涛 超 明 霞)
for ((n = 0; n < 60; n++)); do
  name="${surnames[n % 20]}${given[(n * 7) % 20]}"
  [ -e "$out/学生/$name" ] && name="$name$n"
  folder="$out/学生/$name"
  mkdir -p "$folder"
  case $((n % 12)) in
    3) square 60 "" "" "" ;;                                     # the wrong turn
    5) square 90 " * 1.03" "" "" ;;                              # 3 % too large
    6) square 90 "" "x = 1 +" "" ;;                              # a script error
    7) square 90 "" "" "" | sed 's/次数=次数+1//' ;;             # never ends
    8) square 90 "" "" "控台输出(\"好了\")" | sed 's/的正方形画好了/画完了/' ;;
    9) square 90 "" "a = 删除目录(\"../..\")" "b = 写文本文件(\"../作弊.txt\", \"x\")" ;;
    10) square 90 "" "" "控台输出(\"\")" ;;                      # a blank line at the end
    11) if ((n == 11)); then
          square 90 "" "" "循环(1 == 1)
控台输出(\"再来一遍再来一遍再来一遍再来一遍再来一遍再来一遍\")
循环尾()"
        else square 90 "" "" ""; fi ;;
    *) square 90 "" "" "" ;;
  esac > "$folder/正方形.txt"
done
# A video beside one learner's script is left behind; a learner handed in as a link is
# listed, not followed.
truncate -s 70M "$out/学生/${surnames[0]}${given[0]}/作业录像.mp4"
ln -s "$out/正方形" "$out/学生/链接的作业"
echo "made $(ls "$out/学生" | wc -l) learners in $out/学生"
