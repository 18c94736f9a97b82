# SPDX-License-Identifier: MIT
# What zsh's completion offers at the end of a command line, one match a
# line, sorted, as an interactive zsh computes it with the completion
# functions of FOLDER, in the current folder:
#
#   zsh -f zsh-complete.zsh FOLDER LINE
#
# An interactive zsh runs on a pseudo-terminal (zpty); LINE is typed into
# it, followed by a tab. compadd is wrapped to print each match it adds,
# and a function run after every completion marks the end. Writes its set-up
# file into $HOME, which the caller points at a folder of its own.
zmodload zsh/zpty
folder=$1 line=$2
cat >"$HOME/setup.zsh" <<'SETUP'
PS1= PS2= RPS1= PROMPT_EOL_MARK=
autoload -Uz compinit && compinit -u -d "$HOME/.zcompdump"
compadd() {
  # A call that only asks for the matches (-O, -A, -D) adds nothing.
  if (( ${@[(I)-[OAD]*]} )); then builtin compadd "$@"; return; fi
  local -a found
  builtin compadd -O found "$@"
  (( $#found )) && print -rl -- "<match>"${^found}
  builtin compadd "$@"
}
finished() { print -r -- "<done>" }
comppostfuncs=(finished)
bindkey '^I' complete-word
SETUP
zpty -b completing zsh -f -i
zpty -w completing "fpath=(${(q)folder} \$fpath); source \$HOME/setup.zsh"
zpty -w -n completing "$line"$'\t'
zpty -r completing typed '*<done>*'
zpty -d completing
print -r -- "$typed" | tr -d '\r' | sed -n 's/^.*<match>//p' | sort -u
