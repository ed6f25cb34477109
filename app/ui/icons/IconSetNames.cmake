# The icons the interface takes from the npm icon set, by name.
set(BRIVO_ICON_SET_NAMES
  x check chevron-down chevron-up chevron-right external-link download clipboard-copy folder-open
  mouse move
  mouse-pointer-2 hand eraser square circle type image frame pencil highlighter lock lock-open
  align-start-vertical align-center-vertical align-end-vertical align-horizontal-space-around
  align-start-horizontal align-center-horizontal align-end-horizontal align-vertical-space-around
  text-align-start text-align-center text-align-end arrow-right-left maximize square-dashed-top-solid
  minus
  panel-left panel-left-close chevron-left square-pen arrow-up-down ellipsis-vertical moon sun
  settings search loader-circle clock heart trash-2 folder folder-check folder-plus ban)
