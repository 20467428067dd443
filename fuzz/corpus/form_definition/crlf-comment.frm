# a comment
begin Form F 0 0 10 10
  MidColor = 7587956
  XPTYPE = 2
end
