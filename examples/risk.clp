; Risk assessment: places a project risk in the likelihood/impact matrix
; and proposes a response.
;
; Inputs: (input likelihood low|medium|high) (input impact low|medium|high)
; (input cost-of-mitigation low|high).

(deffunction level-of (?x)
   (if (eq ?x low) then 1 else (if (eq ?x medium) then 2 else (if (eq ?x high) then 3 else 0))))

(defrule rate
   (input likelihood ?l)
   (input impact ?i)
   =>
   (bind ?score (* (level-of ?l) (level-of ?i)))
   (if (= ?score 0) then
      (printout t "Likelihood and impact must be low, medium or high." crlf)
    else
      (assert (risk-score ?score))
      (printout t "Risk score " ?score " (likelihood " ?l ", impact " ?i ")" crlf)))

(defrule severe
   (risk-score ?s&:(>= ?s 6))
   =>
   (assert (risk severe))
   (printout t "Severe risk: escalate to the steering group." crlf))

(defrule moderate
   (risk-score ?s&:(>= ?s 3)&:(< ?s 6))
   =>
   (assert (risk moderate))
   (printout t "Moderate risk: assign an owner and review monthly." crlf))

(defrule minor
   (risk-score ?s&:(< ?s 3))
   =>
   (assert (risk minor))
   (printout t "Minor risk: accept and watch." crlf))

(defrule mitigate
   (risk ?r&severe|moderate)
   (input cost-of-mitigation low)
   =>
   (printout t "Response: mitigate now (cheap to reduce)." crlf))

(defrule transfer
   (risk severe)
   (input cost-of-mitigation high)
   =>
   (printout t "Response: transfer the risk (insure or contract out)." crlf))
